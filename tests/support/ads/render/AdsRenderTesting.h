// What a test program of the ad rendering layer sets up once at start: the web view's
// set-up, the loading core's set-up, and the rendering layer registered, its core page
// web view the one the core controller makes (as the engine's set-up installs it).
#pragma once

void setUpAdsRenderTesting();
