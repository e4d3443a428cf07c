// What a test program of the ad loading core sets up once at start: the signals' set-up, the
// core's classes registered, and a fake core page (FakeCorePage) as the one the core
// controller makes. A program above the core replaces the page with its own layer's
// (AdsRenderTesting, which includes this set-up).
#pragma once

void setUpAdsCoreTesting();
