// The slot's swipe to a full-screen view controller as the loading core uses it: the
// sampler that reports the ad's geometry to its page while an ad with swipe settings is
// shown, and the pan gesture the page switches on and off, which brings the advertised
// app's store sheet in under the user's finger. The rendering layer implements it; the
// slot's owner makes one with the slot (ZADSlotParts), and a slot without one keeps its
// swipe off.
//
// Main thread.
#pragma once

class ZADSlotSwipeToViewController {
public:
    virtual ~ZADSlotSwipeToViewController() = default;

    virtual void scheduleSwipeToViewControllerChecker() = 0;
    virtual void unscheduleSwipeToViewControllerChecker() = 0;
    virtual void enableSwipeToViewController() = 0;
    virtual void disableSwipeToViewController() = 0;
    virtual bool swipeToViewControllerEnabled() const = 0;
    // The next ad is being processed: the previous ad's store sheet is let go.
    virtual void dropStoreProductViewController() = 0;
};
