// What a test program of the app sets up once at start: the harness's and the services'
// set-up and the app's classes.
#pragma once

void setUpAppTesting();
