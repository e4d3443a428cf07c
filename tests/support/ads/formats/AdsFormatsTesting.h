// What a test program of the ad formats sets up once at start: the loading core's set-up
// and the formats' classes registered.
#pragma once

void setUpAdsFormatsTesting();
