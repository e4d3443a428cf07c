// The app's banner view, as the formats' one: it tells its slot when it enters or leaves a
// window, which the active view samples.
#pragma once

#include "ads/core/ZADSlot.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

#include <memory>

class BannerHost : public UIView {
    NS_OBJECT(BannerHost)
public:
    explicit BannerHost(std::shared_ptr<ZADSlot> slot) : slot_(std::move(slot)) {}
    void didMoveToWindow() override {
        UIView::didMoveToWindow();
        slot_->adViewEvents()->bannerDidMoveToWindow(window());
    }

private:
    std::shared_ptr<ZADSlot> slot_;
};
