// The settings of an ad's swipe to a full-screen view controller, read from the dictionary
// its response carried ("x-rozu-swipe-to-view-controller"): the store product the swipe
// opens, the areas of the swipe view where a swipe may start, the metadata sent back with
// every swipe event and the animation's length; plus what the ad's page chose when it
// switched the swipe on (direction, whether the ad is dragged along).
//
// Ad servers are not trusted: a product identifier that is not a whole number is dropped,
// rectangle entries that are not dictionaries of four numbers are skipped (one log line
// says how many),
// and a length that is missing, not a number, zero or negative is 1 second; a longer one
// than kMaximumTransitionDuration is that long, so that no swipe holds the screen for ever.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADSwipeToViewControllerConfigurations : public NSObject {
    NS_OBJECT(ZADSwipeToViewControllerConfigurations)
public:
    static constexpr double kDefaultTransitionDuration = 1.0;
    static constexpr double kMaximumTransitionDuration = 10.0;

    static std::shared_ptr<ZADSwipeToViewControllerConfigurations>
    initWithSwipeConfigurations(const PlistValue::Dictionary& configurations);

    // The store product's identifier in decimal, when the response gave a number.
    const std::optional<std::string>& swipeableInAppStoreProductID() const {
        return swipeableInAppStoreProductID_;
    }
    // In the swipe view's coordinates; none when no entry converted.
    const std::optional<std::vector<CGRect>>& swipeableRectangles() const {
        return swipeableRectangles_;
    }
    const PlistValue::Dictionary& swipeEventCreativeMetadata() const {
        return swipeEventCreativeMetadata_;
    }
    double swipeAnimationTransitionDuration() const { return swipeAnimationTransitionDuration_; }
    // 0 none, 1 top to bottom, 2 bottom to top.
    int64_t swipeDirection() const { return swipeDirection_; }
    void setSwipeDirection(int64_t direction) { swipeDirection_ = direction; }
    bool isAdDraggable() const { return adDraggable_; }
    void setAdDraggable(bool draggable) { adDraggable_ = draggable; }

private:
    ZADSwipeToViewControllerConfigurations() = default;

    std::optional<std::string> swipeableInAppStoreProductID_;
    std::optional<std::vector<CGRect>> swipeableRectangles_;
    PlistValue::Dictionary swipeEventCreativeMetadata_;
    double swipeAnimationTransitionDuration_ = kDefaultTransitionDuration;
    int64_t swipeDirection_ = 0;
    bool adDraggable_ = false;
};
