/*
 * Runs a second ad view, the overlay, inside this view, driven by notifications from the main ad
 * view. loadHtml creates the overlay on demand and loads HTML into it, show and hide toggle
 * visibility, and messages are relayed in both directions through postJSNotificationUserInfo. The
 * pending load's user info is kept until the overlay's delegate reports the load finished. Its id
 * then becomes the identifier added to the overlay's later messages. Changing the ad view, or the
 * overlay page ending, removes the overlay and hides this view.
 */
#include "ads/render/overlays/ZADOverlayView.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/overlays/ZADOverlayAdViewDelegate.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

namespace {

constexpr const char* kLoadHtml = "loadHtml";
constexpr const char* kShowOverlay = "showOverlay";
constexpr const char* kHideOverlay = "hideOverlay";
constexpr const char* kSendMessageToNativeJs = "sendMessageToNativeJs";
constexpr const char* kSendMessageToSdk = "sendMessageToSdk";
constexpr const char* kBlankBase = "about:blank";

// Null only when the key is absent, so callers can tell a missing key from an empty string.
const std::string* textFor(const PlistValue::Dictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : found->second.string();
}

// Only the web's own schemes and the blank page: a local file must not be the base of a
// page an ad server wrote.
std::shared_ptr<NSURL> allowedBaseURL(const std::string& text) {
    auto URL = NSURL::URLWithString(text);
    if (!URL) {
        return nullptr;
    }
    const std::string scheme = NSString::lowercaseString(URL->scheme());
    if (scheme == "http" || scheme == "https" || URL->absoluteString() == kBlankBase) {
        return URL;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<ZADOverlayView> ZADOverlayView::initWithFrame(const CGRect& frame) {
    auto view = make<ZADOverlayView>();
    view->setFrame(frame);
    view->setHidden(true);
    return view;
}

ZADOverlayView::~ZADOverlayView() {
    // The notification centre holds its observers weakly, so the listening ends here by
    // itself. The overlay page may outlive this view in other hands: it must reach no
    // delegate of a view that is gone.
    if (overlayView_) {
        overlayView_->clearDelegate();
    }
}

void ZADOverlayView::observeFrom(const std::string& name, const std::shared_ptr<ZADAdView>& sender,
                                 void (ZADOverlayView::*handler)(const NSNotification&)) {
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        self<ZADOverlayView>(),
        [weak = weakSelf<ZADOverlayView>(), handler](const NSNotification& notification) {
            // The block holds this view weakly, so a notification arriving after destruction does
            // nothing.
            if (auto self = weak.lock()) {
                ((*self).*handler)(notification);
            }
        },
        name, sender);
}

void ZADOverlayView::setAdView(const std::shared_ptr<ZADAdView>& adView) {
    // For the same ad view, returning here keeps the overlay and its listening as they are.
    if (adView == adView_) {
        return;
    }
    // The overlay belonged to the old ad's page, so it is removed and this view hidden before the
    // observers move.
    removeOverlaySubview();
    setHidden(true);
    auto center = NSNotificationCenter::defaultCenter();
    if (adView_) {
        // Only the four names observed below are removed, and only for the old sender;
        // removeOverlaySubview already dropped the overlay's observers.
        for (const char* name : {kLoadHtml, kShowOverlay, kHideOverlay, kSendMessageToNativeJs}) {
            center->removeObserverNameObject(self<ZADOverlayView>(), name, adView_);
        }
    }
    adView_ = adView;
    if (adView_) {
        observeFrom(kLoadHtml, adView_, &ZADOverlayView::loadHtml);
        observeFrom(kShowOverlay, adView_, &ZADOverlayView::show);
        observeFrom(kHideOverlay, adView_, &ZADOverlayView::hide);
        observeFrom(kSendMessageToNativeJs, adView_, &ZADOverlayView::sendMessageToNativeJs);
    }
}

void ZADOverlayView::addOverlaySubview() {
    // Replaces any existing overlay, dropping its observers and delegate first.
    removeOverlaySubview();
    overlayView_ = ZADAdView::initWithFrame(CGRectZero);
    // Each overlay ad view gets a fresh delegate, which refers back to this view weakly.
    adViewDelegate_ = ZADOverlayAdViewDelegate::initWithOverlayView(self<ZADOverlayView>());
    overlayView_->setDelegate(adViewDelegate_);
    overlayView_->configureAsBannerAdView();
    overlayView_->setHidden(false);
    addSubview(overlayView_);
    // Fills this view whatever size it takes.
    overlayView_->setFrame(bounds());
    overlayView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                      UIViewAutoresizingFlexibleHeight);
    // These are observed only from the overlay's own ad view, so another page's hideOverlay or
    // sendMessageToSdk is not taken for the overlay.
    observeFrom(kHideOverlay, overlayView_, &ZADOverlayView::hide);
    observeFrom(kSendMessageToSdk, overlayView_, &ZADOverlayView::overlayDidSendMessage);
}

void ZADOverlayView::removeOverlaySubview() {
    if (!overlayView_) {
        return;
    }
    auto center = NSNotificationCenter::defaultCenter();
    for (const char* name : {kHideOverlay, kSendMessageToSdk}) {
        center->removeObserverNameObject(self<ZADOverlayView>(), name, overlayView_);
    }
    overlayView_->removeFromSuperview();
    // The delegate is cleared before the reference is dropped, since the page may outlive this
    // view's hold on it.
    overlayView_->clearDelegate();
    overlayView_.reset();
}

void ZADOverlayView::loadOverlayWithUserInfo(const PlistValue::Dictionary& userInfo) {
    const std::string* html = textFor(userInfo, "overlayHtml");
    const std::string* base = textFor(userInfo, "baseUrl");
    auto baseURL = allowedBaseURL(base ? *base : kBlankBase);
    if (!html || !baseURL) {
        return;
    }
    if (!overlayView_) {
        addOverlaySubview();
    }
    overlayView_->loadHTMLStringBaseURL(*html, baseURL);
    // Stored after the load starts so overlayDidFinishLoad can read its id; a second load before
    // the finish replaces it.
    loadOverlayUserInfo_ = userInfo;
}

void ZADOverlayView::sendMessageToOverlayWithUserInfo(const PlistValue::Dictionary& userInfo) {
    if (!overlayView_) {
        addOverlaySubview();
    }
    // A message sent before any HTML creates an empty overlay to receive it.
    overlayView_->postJSNotificationUserInfo(kSendMessageToSdk, userInfo);
}

void ZADOverlayView::loadHtml(const NSNotification& notification) {
    loadOverlayWithUserInfo(notification.userInfo());
}

void ZADOverlayView::sendMessageToNativeJs(const NSNotification& notification) {
    sendMessageToOverlayWithUserInfo(notification.userInfo());
}

void ZADOverlayView::overlayDidFinishLoad() {
    // Only a finish that follows loadOverlayWithUserInfo is reported; a repeated finish without a
    // new load returns here.
    if (!loadOverlayUserInfo_) {
        return;
    }
    const std::string* identifier = textFor(*loadOverlayUserInfo_, "id");
    // The identifier is replaced on every finished load, so a load without an id clears the
    // previous one.
    overlayIdentifier_ = identifier ? std::optional<std::string>(*identifier) : std::nullopt;
    loadOverlayUserInfo_.reset();
    // For example, a load with id "a" posts {messageType: "htmlLoaded", id: "a"} to the ad's page.
    PlistValue::Dictionary loaded{{"messageType", "htmlLoaded"}};
    if (overlayIdentifier_) {
        loaded.emplace("id", *overlayIdentifier_);
    }
    if (adView_) {
        adView_->postJSNotificationUserInfo(kSendMessageToNativeJs, loaded);
    }
}

void ZADOverlayView::overlayDidFailLoad() {
    overlayIdentifier_.reset();
    loadOverlayUserInfo_.reset();
}

void ZADOverlayView::overlayPageDidEnd() {
    // Pending load state is reset first so nothing is reported after the page ends; the next
    // loadHtml builds a new overlay.
    overlayDidFailLoad();
    setHidden(true);
    removeOverlaySubview();
}

void ZADOverlayView::overlayDidSendMessage(const NSNotification& notification) {
    PlistValue::Dictionary message = notification.userInfo();
    // An id the overlay page sent is kept; only messages without one get the id of the HTML loaded
    // last.
    if (overlayIdentifier_ && message.find("id") == message.end()) {
        message.emplace("id", *overlayIdentifier_);
    }
    if (adView_) {
        adView_->postJSNotificationUserInfo(kSendMessageToNativeJs, message);
    }
}
