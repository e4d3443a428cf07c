// Which "ad:" lines a slot writes into the program's account, and what they call its ads.
// A format whose slot serves a load of another kind (an ad loader's native ads, a rewarded
// video ad's page) names that kind and leaves out the lines its own object tells in words
// of its own, so that each load the application started reads as one load, with one start
// and one end, whatever slots serve it inside.
#pragma once

#include <optional>
#include <string>

struct ZADSlotEventLines {
    // What the lines call the slot's ads ("native"); none: its ad type ("banner 320x50").
    std::optional<std::string> kind;
    // The load's start ("ad: load").
    bool load = true;
    // The load's end ("ad: received", "ad: failed").
    bool end = true;
    // The shown ad's sighting and impression ("ad: seen on screen", "ad: impression").
    bool impression = true;
};
