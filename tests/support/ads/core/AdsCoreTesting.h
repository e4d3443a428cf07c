// What a test program of the ad loading core sets up once at start: the signals' set-up and
// the core's classes registered. Tests that make core pages or slots run on the rendering
// layer's set-up (AdsRenderTesting), which includes this one.
#pragma once

void setUpAdsCoreTesting();
