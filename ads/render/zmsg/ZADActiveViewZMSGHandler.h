// The handler of a page's active-view messages: "trackActiveViewUnit",
// "untrackActiveViewUnit" (with "hashCode", the unit's id) and "visibilityChanged" (with
// "hashCode" and "isVisible", "1" meaning visible). Track starts the ad view's own
// active-view reporter; untrack stops it when it reports, and otherwise, like a visibility
// change, goes to the delegate for the unit named by "hashCode".
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <memory>

class ZADActiveViewZMSGHandlerDelegate;

class ZADActiveViewZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADActiveViewZMSGHandler)
public:
    static std::shared_ptr<ZADActiveViewZMSGHandler> init() {
        return make<ZADActiveViewZMSGHandler>();
    }

    std::shared_ptr<ZADActiveViewZMSGHandlerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADActiveViewZMSGHandlerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    const ActionTable& actionBlockDictionary() const override;

private:
    ZADActiveViewZMSGHandler() = default;

    void
    adViewDidReceiveActiveViewTrackActiveViewNotification(const std::shared_ptr<ZADAdView>& adView,
                                                          const Parameters& parameters);
    void adViewDidReceiveActiveViewUntrackActiveViewNotification(
        const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters);
    void adViewDidReceiveActiveViewVisibilityChangedNotification(
        const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters);

    std::weak_ptr<ZADActiveViewZMSGHandlerDelegate> delegate_;
};
