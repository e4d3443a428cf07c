// The ad engine's composition root. Setting the engine up registers every ad layer's
// classes (each layer through its one call), installs the rendering layer's core page as
// the one the core controller makes, and installs the early activities, which start pieces of
// every layer and so belong here rather than in the layer that triggers them (the
// application's launch, the first request or the first slot, through ZADApplication).
#pragma once

class ZADApplication;

class ZADEngine {
public:
    // Before the engine is used; calling it again changes nothing.
    static void setUp();

    // Main thread, once per process (ZADApplication::runEarlyActivities sees to it), in
    // this order: the device's static facts, the rich-media script interceptor allowed,
    // the signed-in users' token dispenser, the pinger's retry pass, purchase conversion
    // reporting (unless a measurement library of the same kind is in the process or the
    // application turned it off), crash reporting (which installs the crash reporter's
    // handler), content hashing when the server enables it, the interstitial pool (made on
    // a worker queue, where it rebuilds the saved requests' pools) when the server turns it
    // on, and a foreground ping. Each leaves an
    // "ad start" line in the event log, so the start can be followed.
    static void runEarlyActivities(ZADApplication& application);
};
