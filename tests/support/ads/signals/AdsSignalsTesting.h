// What a test program of the ad signals sets up once at start: the floor's set-up, and
// around every test the application and device facts, the pinger, the click trackers and
// the latency hub start over, and nothing looks a host's name up.
#pragma once

void setUpAdsSignalsTesting();
