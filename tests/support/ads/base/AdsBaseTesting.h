// What a test program of the ad engine's floor sets up once at start: around every test,
// the engine clock starts over (its first reading in each test is the first of a process)
// and the ad server setting goes back to the example host.
#pragma once

void setUpAdsBaseTesting();
