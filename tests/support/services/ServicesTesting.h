// What a test program of the services sets up once at start: the ad formats' set-up, the
// services' classes registered, taps played on the test's clock and, around every test,
// the shared rating prompt, ad controller, ad server host, store service and more-apps
// icons dropped.
#pragma once

void setUpServicesTesting();
