// What a test program of the engine's composition root sets up once at start: the formats'
// set-up (every layer below), then the engine set up as the program sets it up.
#pragma once

void setUpAdsEngineTesting();
