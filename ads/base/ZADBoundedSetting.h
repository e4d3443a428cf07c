// A number the ad server set in the engine's settings, held to the bounds the engine can
// live with: a server may send any number, and a setting that sizes or times work (how many
// ads are preloaded, how soon they are replaced) must not make that work endless. A value
// outside the bounds gives the nearest bound, one that is not a number gives `fallback`;
// either is logged once for each value a setting is sent (the next different value is
// logged again). Any thread.
#pragma once

double ZADBoundedSetting(const char* key, double value, double fallback, double minimum,
                         double maximum);
