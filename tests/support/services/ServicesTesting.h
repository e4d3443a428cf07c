// What a test program of the services sets up once at start: the ad formats' set-up, the
// services' classes registered, taps played on the test's clock and, after the services'
// resets around every test, an ad controller with no ads behind it installed.
#pragma once

void setUpServicesTesting();
