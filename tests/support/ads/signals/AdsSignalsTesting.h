// What a test program of the ad signals sets up once at start: nothing looks a host's name
// up, and the location manager's class is registered. The ad engine's objects start over
// around every test by the resets they register.
#pragma once

void setUpAdsSignalsTesting();
