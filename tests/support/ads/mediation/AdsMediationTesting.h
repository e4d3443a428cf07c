// What a test program of the mediation layer sets up once at start: the rendering layer's
// set-up (with the loading core's), the mediation layer's registration and the scripted
// adapters.
#pragma once

void setUpAdsMediationTesting();
