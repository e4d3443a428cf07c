// What a test program that plays touches sets up once at start: UIKit's classes are
// registered and, after the injector's reset around every test, it lets time pass through
// the test's task environment (a test that plays a waiting gesture makes one).
#pragma once

void setUpHarnessTesting();
