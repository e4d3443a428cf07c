// What a test program of the services sets up once at start: the ad formats' set-up, the
// services' classes registered and, around every test, the shared rating prompt, ad
// controller and ad server host dropped.
#pragma once

void setUpServicesTesting();
