// What a test program of web views sets up once at start: UIKit's and the web view's
// classes are registered.
#pragma once

void setUpWebKitTesting();
