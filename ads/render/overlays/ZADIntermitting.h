// What takes part in an intermission: a full-screen screen of an ad, or a stand-in for a
// platform screen an ad put up. It knows its intermission while it shows, gives up the
// screen when asked, says whether it goes when the application comes back to the
// foreground, and leaves once it finds its screen taken down unheard.
#pragma once

#include <functional>
#include <memory>

class ZADIntermission;

class ZADIntermitting {
public:
    virtual ~ZADIntermitting() = default;
    virtual std::shared_ptr<ZADIntermission> intermission() const = 0;
    virtual void relinquishScreenWithCompletion(std::function<void()> completion) = 0;
    virtual bool shouldDismissOnApplicationEnteringForeground() = 0;
    // A participant whose screen the platform took down without a word (a sheet that went
    // with the ad's screen beneath it) leaves its intermission now. The intermission asks
    // its showing participants at each participant call.
    virtual void leaveIfTakenDown() {}
    // A screen that shows the ad's own view (an expanded or resized banner) keeps the ad in
    // sight: its coming does not hide the ad from its rich-media page.
    virtual bool keepsTheAdInSight() const { return false; }
};
