// A layer of HTML over a native ad: the ad's own (hidden) page sends it HTML to show, shows
// and hides it, and exchanges messages with the HTML it loaded. It listens to the ad
// view's messages ("loadHtml", "showOverlay", "hideOverlay", "sendMessageToNativeJs", the
// notifications the ad view posts for messages no handler takes) and to those of its own
// overlay ad view ("hideOverlay", "sendMessageToSdk"), and relays messages between the two
// pages as JSON; a message from the overlay page without an "id" carries that of the HTML
// loaded last.
//
// Pages are hostile: the HTML loads only with an http, https or "about:blank" base (a
// missing base is "about:blank"; a file base, which would let the page read local files,
// is refused), and the overlay page's messages go through an ad-view delegate, whose caps
// on a page's messages apply.
//
// Hidden until shown. The overlay ad view is made on the first load or message and taken
// down when the ad view changes. Main thread.
#pragma once

#include "platform/foundation/PlistValue.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>

class NSNotification;
class ZADAdView;
class ZADOverlayAdViewDelegate;

class ZADOverlayView : public UIView {
    NS_OBJECT(ZADOverlayView)
public:
    static std::shared_ptr<ZADOverlayView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZADOverlayView> alloc() { return initWithFrame(CGRectZero); }
    ~ZADOverlayView() override;

    const std::shared_ptr<ZADAdView>& adView() const { return adView_; }
    // Another ad view takes the overlay down, hides this view and moves the listening.
    void setAdView(const std::shared_ptr<ZADAdView>& adView);
    const std::shared_ptr<ZADAdView>& overlayView() const { return overlayView_; }
    const std::shared_ptr<ZADOverlayAdViewDelegate>& adViewDelegate() const {
        return adViewDelegate_;
    }
    const std::optional<PlistValue::Dictionary>& loadOverlayUserInfo() const {
        return loadOverlayUserInfo_;
    }
    const std::optional<std::string>& overlayIdentifier() const { return overlayIdentifier_; }

    void addOverlaySubview();
    void removeOverlaySubview();
    // {"overlayHtml", "baseUrl", "id"}: nothing without HTML or with a base refused.
    void loadOverlayWithUserInfo(const PlistValue::Dictionary& userInfo);
    void sendMessageToOverlayWithUserInfo(const PlistValue::Dictionary& userInfo);

    // The overlay ad view's loads (its delegate).
    void overlayDidFinishLoad();
    void overlayDidFailLoad();
    // The overlay page went unasked: the overlay, showing nothing, is taken down and hidden;
    // the next HTML the ad sends makes a new one.
    void overlayPageDidEnd();

protected:
    ZADOverlayView() = default;

private:
    void overlayDidSendMessage(const NSNotification& notification);
    void observeFrom(const std::string& name, const std::shared_ptr<ZADAdView>& sender,
                     void (ZADOverlayView::*handler)(const NSNotification&));
    void show(const NSNotification&) { setHidden(false); }
    void hide(const NSNotification&) { setHidden(true); }
    void loadHtml(const NSNotification& notification);
    void sendMessageToNativeJs(const NSNotification& notification);

    std::shared_ptr<ZADAdView> adView_;
    std::shared_ptr<ZADAdView> overlayView_;
    std::shared_ptr<ZADOverlayAdViewDelegate> adViewDelegate_;
    std::optional<PlistValue::Dictionary> loadOverlayUserInfo_;
    std::optional<std::string> overlayIdentifier_;
};
