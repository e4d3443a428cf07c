// What every screen that shows the slot's ads shares of the questions they put to the user
// (a store sheet, a mail or message composer, a call confirmation, a calendar event), so
// that a page asks only when the user tapped the ad since its last question, and never
// puts one over another, whichever of the ad's screens (an expand, a web app) or of the
// slot's ads (a refresh) asks. The slot keeps one for as long as it lives. Main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>

struct ZADAdPrompts {
    // The question last put up (a screen or an alert), while it is up.
    std::weak_ptr<NSObject> shown;
    // A question let through that is not up yet (a sheet waiting for its load, a composer for
    // its screen, an editor for a permission): it holds others off as one up does, until it
    // shows or is given up (or goes).
    std::weak_ptr<NSObject> pending;
    // The sequence number of the ad views' touches when the last question was let through:
    // the next one needs a touch of the ad shown, numbered after it (0: none yet).
    unsigned long touchAtLast = 0;
    // A page's questions refused are logged once until one is let through.
    bool refusalLogged = false;
};
