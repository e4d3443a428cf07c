// What a test program of the ad rendering layer sets up once at start: the web view's
// set-up, the loading core's set-up with the rendering layer registered as its core pages'
// and ad views' maker, and around every test the captured User-Agent and the ad views'
// web-view pool go back to their first state.
#pragma once

void setUpAdsRenderTesting();
