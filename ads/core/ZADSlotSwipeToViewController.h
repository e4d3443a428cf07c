// The slot's swipe to a full-screen view controller as the loading core uses it: the
// sampler that reports the ad's geometry to its page while an ad with swipe settings is
// shown, and the pan gesture the page switches on and off, which brings the advertised
// app's store sheet in under the user's finger. The rendering layer implements it and
// registers the factory that makes one for a slot; without a factory a slot has none and
// its swipe stays off.
//
// Main thread.
#pragma once

#include <functional>
#include <memory>

class ZADSlot;

class ZADSlotSwipeToViewController {
public:
    using Factory = std::function<std::shared_ptr<ZADSlotSwipeToViewController>(
        const std::shared_ptr<ZADSlot>&)>;

    virtual ~ZADSlotSwipeToViewController() = default;

    // Through the factory the rendering layer registered; null before it did.
    static std::shared_ptr<ZADSlotSwipeToViewController>
    makeForSlot(const std::shared_ptr<ZADSlot>& slot);
    static void setFactory(Factory factory);

    virtual void scheduleSwipeToViewControllerChecker() = 0;
    virtual void unscheduleSwipeToViewControllerChecker() = 0;
    virtual void enableSwipeToViewController() = 0;
    virtual void disableSwipeToViewController() = 0;
    virtual bool swipeToViewControllerEnabled() const = 0;
    // The next ad is being processed: the previous ad's store sheet is let go.
    virtual void dropStoreProductViewController() = 0;
};
