// What a test program of the ad signals sets up once at start: nothing looks a host's name
// up. The ad engine's objects start over around every test by the resets they register.
#pragma once

void setUpAdsSignalsTesting();
