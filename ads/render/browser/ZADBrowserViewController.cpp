/*
 * Runs the in-app browser screen. viewWillAppear builds the web view once, gives it the browser
 * delegate, loads any page asked for before the view existed, and then builds the toolbar. Each
 * load event from the delegate calls refreshToolbar, which swaps the spinner and reload items and
 * enables the buttons. Toolbar items call back into this controller. Statistics and the outside
 * opener go through the slot's ad.
 */
#include "ads/render/browser/ZADBrowserViewController.h"

#include "ads/base/NSURL+ZADNSURLUtilities.h"
#include "ads/core/ZADAd.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/ZADIntrinsicImages.h"
#include "ads/render/browser/ZADBrowserAdView.h"
#include "ads/render/browser/ZADBrowserAdViewDelegate.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/WeakAction.h"
#include "platform/webkit/UIWebView.h"

using ZADNSURLUtilities::zad_isWebURL;

// Detaches the web view from the browser delegate this screen owns, so no later load event reaches
// that delegate through this view.
ZADBrowserViewController::~ZADBrowserViewController() {
    if (adView_) {
        adView_->setDelegate({});
    }
}

void ZADBrowserViewController::viewDidLoad() {
    ZADViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
}

void ZADBrowserViewController::viewWillAppear(bool animated) {
    ZADViewController::viewWillAppear(animated);
    // The view is built on the first appearance only; later appearances keep the page and the
    // toolbar as they are.
    if (adView_) {
        return;
    }
    // For example, a phone in landscape gets 30, while a tablet in any orientation or a phone in
    // portrait gets 44.
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    const double h = !pad && ZADDevice::sharedInstance()->orientationLandscape()
                         ? kCompactToolbarHeight
                         : kToolbarHeight;
    const CGSize bounds = view()->bounds().size;
    // The web view reaches one point under the toolbar, whose bottom edge lies one point
    // below the screen's, as the bar's hairline then sits on the page.
    adView_ =
        ZADBrowserAdView::initWithFrame(CGRectMake(0, 0, bounds.width, bounds.height - h + 1));
    // The controller must be this browser screen, the only kind a browser ad view accepts, so the
    // delegate can find its browser through the view.
    adView_->setViewController(weakSelf<UIViewController>());
    adView_->setShowDebug(false);
    adView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                 UIViewAutoresizingFlexibleHeight);
    view()->addSubview(adView_);
    adView_->setDataDetectorTypes(UIDataDetectorTypeAll);

    // The delegate is in place before the pending page loads, so that load's events are timed and
    // counted.
    adViewDelegate_ = ZADBrowserAdViewDelegate::init();
    adView_->setDelegate(adViewDelegate_);

    if (URLToLoad_) {
        // Both pending values are cleared as they are taken, so the call loads straight into the
        // web view instead of storing them again.
        loadReferringURL(std::exchange(URLToLoad_, nullptr),
                         std::exchange(referringURLToLoad_, nullptr));
    }

    // With a view 320 high and h of 30, the web view is 291 high and the bar spans y 291 to 321.
    toolbar_ = UIToolbar::initWithFrame(CGRectMake(0, bounds.height - h + 1, bounds.width, h));
    toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                  UIViewAutoresizingFlexibleTopMargin);
    toolbar_->setAutoresizesSubviews(true);
    toolbar_->setTintColor(UIColor::blackColor());
    view()->addSubview(toolbar_);
    createToolbarButtons();
    // Brings the toolbar up to date with a load started above, whose own refresh found no toolbar
    // yet.
    refreshToolbar();
}

void ZADBrowserViewController::didRotateFromInterfaceOrientation(
    UIInterfaceOrientation orientation) {
    ZADViewController::didRotateFromInterfaceOrientation(orientation);
    if (adView_) {
        adView_->didRotateToOrientation(
            static_cast<int64_t>(UIApplication::sharedApplication()->statusBarOrientation()));
    }
}

void ZADBrowserViewController::loadReferringURL(const std::shared_ptr<NSURL>& URL,
                                                const std::shared_ptr<NSURL>& referringURL) {
    if (!URL) {
        return;
    }
    // The URL is checked before it is stored, so a refused URL is never kept for the first
    // appearance.
    if (!zad_isWebURL(*URL)) {
        NSLog("ZADBrowserViewController: refused to load %@: the browser shows only web pages",
              NSLogExcerpt(URL->absoluteString()));
        return;
    }
    if (!adView_) {
        URLToLoad_ = URL;
        referringURLToLoad_ = referringURL;
        return;
    }
    auto request = NSMutableURLRequest::requestWithURL(URL);
    // A referring page on host h sends just h, without scheme or path; a referrer with no host
    // sends no header.
    if (referringURL && !referringURL->host().empty()) {
        request->setValueForHTTPHeaderField(referringURL->host(), "Referer");
    }
    adView_->loadRequest(request);
}

std::shared_ptr<UIBarButtonItem> ZADBrowserViewController::buttonWithImageNameWidthEnabledAction(
    std::shared_ptr<UIImage> image, const std::string& name, int width, bool enabled,
    void (ZADBrowserViewController::*action)()) {
    auto self = this->self<ZADBrowserViewController>();
    auto button = UIBarButtonItem::initWithImageStyleTargetAction(
        std::move(image), UIBarButtonItemStyle::Plain, self, weakAction(self, action));
    button->setWidth(width);
    button->setEnabled(enabled);
    button->setAccessibilityLabel(name);
    return button;
}

void ZADBrowserViewController::createToolbarButtons() {
    auto self = this->self<ZADBrowserViewController>();
    auto images = ZADIntrinsicImages::sharedInstance();
    // One flexible space item, with no target or action, is reused between every pair of buttons
    // to spread them out.
    flexibleSpaceButton_ = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItem::FlexibleSpace, {}, nullptr);
    // Back and forward start disabled until refreshToolbar asks the web view.
    backButton_ = buttonWithImageNameWidthEnabledAction(images->browserBackButton(), "Back", 27,
                                                        false, &ZADBrowserViewController::back);
    forwardButton_ = buttonWithImageNameWidthEnabledAction(
        images->browserForwardButton(), "Forward", 27, false, &ZADBrowserViewController::forward);

    spinner_ = UIActivityIndicatorView::initWithActivityIndicatorStyle(
        UIActivityIndicatorViewStyle::White);
    // The spinner is 20 points square and its item 20 wide, while the reload item it stands in for
    // is 27.
    spinner_->setFrame(CGRectMake(0, 0, 20, 20));
    spinner_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                  UIViewAutoresizingFlexibleRightMargin);
    spinnerContainingButton_ = UIBarButtonItem::initWithCustomView(spinner_);
    spinnerContainingButton_->setWidth(20);
    spinnerContainingButton_->setAccessibilityLabel("Spinner");

    reloadButton_ = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItem::Refresh, self, weakAction(self, &ZADBrowserViewController::reload));
    reloadButton_->setWidth(27);
    reloadButton_->setAccessibilityLabel("Reload");

    safariButton_ = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItem::Action, self,
        weakAction(self, &ZADBrowserViewController::openInSafari));
    safariButton_->setWidth(27);
    // The button starts disabled; refreshToolbar enables it once no page is loading.
    safariButton_->setEnabled(false);
    safariButton_->setAccessibilityLabel("View in Safari");

    doneButton_ = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItem::Done, self,
        weakAction(self, &ZADBrowserViewController::doneButtonPressed));
    doneButton_->setStyle(UIBarButtonItemStyle::Done);
    doneButton_->setAccessibilityLabel("Done");
}

void ZADBrowserViewController::pageDidFinishLoading(const std::shared_ptr<NSURL>& url) {
    // For example, the 17th finished page returns here unlogged, and the count stays at 16.
    if (loggedPageLoads_ >= kLoggedPageLoads) {
        return;
    }
    ++loggedPageLoads_;
    constexpr size_t kLoggedPathLength = 200;
    // A null URL logs an empty path; the path is cut to at most 200 bytes.
    const std::string path = url ? url->path() : std::string();
    EventLog::record("ad", "browser page " + std::to_string(loggedPageLoads_) + " loaded " +
                               std::string(NSString::prefixOfAtMostBytes(path, kLoggedPathLength)));
}

void ZADBrowserViewController::refreshToolbar() {
    // A load that starts before the toolbar is built finds nothing to refresh yet.
    if (!toolbar_ || !backButton_ || !adView_) {
        return;
    }
    backButton_->setEnabled(adView_->canGoBack());
    forwardButton_->setEnabled(adView_->canGoForward());
    // The middle slot holds either the spinner item or the reload item, never both.
    std::shared_ptr<UIBarButtonItem> middle;
    if (adView_->isLoading()) {
        spinner_->startAnimating();
        middle = spinnerContainingButton_;
        safariButton_->setEnabled(false);
    } else {
        spinner_->stopAnimating();
        middle = reloadButton_;
        safariButton_->setEnabled(true);
    }
    // The items are set without animation, in this order: back, forward, spinner or reload, open
    // outside, Done.
    toolbar_->setItemsAnimated({backButton_, flexibleSpaceButton_, forwardButton_,
                                flexibleSpaceButton_, middle, flexibleSpaceButton_, safariButton_,
                                flexibleSpaceButton_, doneButton_},
                               false);
}

void ZADBrowserViewController::back() {
    if (adView_ && adView_->canGoBack()) {
        adView_->goBack();
    }
}

void ZADBrowserViewController::forward() {
    if (adView_ && adView_->canGoForward()) {
        adView_->goForward();
    }
}

void ZADBrowserViewController::reload() {
    if (adView_) {
        adView_->reload();
    }
}

void ZADBrowserViewController::stop() {
    if (adView_) {
        adView_->stopLoading();
    }
}

void ZADBrowserViewController::openInSafari() {
    // A new opener is made for each tap, tied to this screen and its slot; with no current request
    // it is handed a null URL.
    auto request = adView_ ? adView_->request() : nullptr;
    auto opener = ZADOpener::init();
    opener->setViewController(weakSelf<UIViewController>());
    opener->setSlot(slot());
    opener->openAppAsTheUserAsked(request ? request->URL() : nullptr);
    // This is noted whether or not the opener opened anything, since its outcome is not checked.
    if (auto statistics = adStatistics()) {
        statistics->setObjectForKeyShouldNotifyDelegate(PlistValue(true), "pcbo", true);
    }
}

void ZADBrowserViewController::doneButtonPressed(UIBarButtonItem&) {
    // Gives up the screen with no completion to run.
    relinquishScreenWithCompletion(nullptr);
}

std::shared_ptr<ZADStatisticDictionary> ZADBrowserViewController::adStatistics() const {
    // Each link may be missing: no slot, or a slot without an ad, gives null.
    auto slot = this->slot();
    auto ad = slot ? slot->ad() : nullptr;
    return ad ? ad->statistics() : nullptr;
}
