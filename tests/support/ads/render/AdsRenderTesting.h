// What a test program of the ad rendering layer sets up once at start: the web view's
// set-up, and the loading core's set-up with the rendering layer registered as its core
// pages' and ad views' maker.
#pragma once

void setUpAdsRenderTesting();
