// What a test program of the ad formats sets up once at start: the rendering layer's set-up
// (with the loading core's) and the formats' classes registered.
#pragma once

void setUpAdsFormatsTesting();
