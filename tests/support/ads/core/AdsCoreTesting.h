// What a test program of the ad loading core sets up once at start: the signals' set-up,
// the core's classes registered, and around every test the core controller, the MRAID
// switches, the ad-URL stash, the fetcher's and connection's state and the slots'
// once-per-process hint start over. Tests that make core pages or slots run on the
// rendering layer's set-up (AdsRenderTesting), which includes this one.
#pragma once

void setUpAdsCoreTesting();
