// What every screen that shows the slot's ads shares of the questions they put to the user
// (a store sheet, a mail or message composer, a call confirmation, a calendar event), so
// that a page asks only when the user tapped the ad since its last question, whichever of
// the ad's screens (an expand, a web app) or of the slot's ads (a refresh) asks. That none
// comes over another, of any ad, the opener keeps for the whole process. The slot keeps one
// for as long as it lives. Main thread.
#pragma once

struct ZADAdPrompts {
    // The sequence number of the ad views' touches when the last question was let through:
    // the next one needs a touch of the ad shown, numbered after it (0: none yet).
    unsigned long touchAtLast = 0;
    // A page's questions refused are logged once until one is let through.
    bool refusalLogged = false;
};
