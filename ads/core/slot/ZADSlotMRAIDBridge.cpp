#include "ads/core/slot/ZADSlotMRAIDBridge.h"

#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADRectForStatusBarOrientation.h"
#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/dispatch/dispatch.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WeakAction.h"

#include <utility>

namespace {
constexpr const char* kCreativeOrientationChanged = "zad_slot_creative_orientation_changed";

// {"width", "height", "x", "y"} of the standardised rectangle.
CGRect offsetBy(const CGRect& rect, const CGPoint& origin) {
    return CGRectOffset(rect, -origin.x, -origin.y);
}

// Whether the view stands in a window and, as laid out, wholly inside the application's
// area, where the creative reads its place from: a banner its owner keeps out of sight until
// its ad arrives (the start of a slide-in, which may leave an edge of it under the status bar
// or over the foot) is not yet where it is shown. One that is not wholly there is ready once
// its owner has been told of the ad.
bool standsOnScreen(const UIView& view) {
    const auto window = view.window();
    if (!window) {
        return false;
    }
    window->layoutIfNeeded();
    const CGRect place = ZADInterfaceRectOfView(view);
    const CGSize area = ZADDevice::sharedInstance()->standardizedOrientedApplicationFrame().size;
    return CGRectIsEmpty(place) ||
           CGRectContainsRect(CGRectMake(0, 0, area.width, area.height), place);
}

// The ad whose page the ad view holds: the shown one, or, while a new page renders (the shown
// one was let go when its load began), the one loading.
const std::shared_ptr<ZADAd>& pageAd(const ZADSlotContext& context) {
    return context.ad ? context.ad : context.loadingAd;
}
} // namespace

std::shared_ptr<ZADSlotMRAIDBridge>
ZADSlotMRAIDBridge::initWithContext(const std::shared_ptr<ZADSlotContext>& context) {
    auto bridge = make<ZADSlotMRAIDBridge>();
    bridge->context_ = context;
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        bridge, weakAction(bridge, &ZADSlotMRAIDBridge::applicationVolumeDidChange),
        ZADMobileAdsApplicationVolumeDidChangeNotification, nullptr);
    return bridge;
}

void ZADSlotMRAIDBridge::switchInterceptor(ZADSlotLoadStateMachine::InterceptorSwitch change) {
    switch (change) {
    case ZADSlotLoadStateMachine::InterceptorSwitch::On:
        interception_.take();
        return;
    case ZADSlotLoadStateMachine::InterceptorSwitch::Off:
        interception_.release();
        return;
    case ZADSlotLoadStateMachine::InterceptorSwitch::Unchanged:
        return;
    }
}

void ZADSlotMRAIDBridge::allowInterceptor() {
    ZADMRAIDInterceptor::allow();
}

bool ZADSlotMRAIDBridge::isMRAIDEnabled() const {
    auto context = ZADSlotContext::whileSlotLives(context_);
    return context && pageAd(*context) && pageAd(*context)->MRAIDEventHandler() != nullptr;
}

void ZADSlotMRAIDBridge::monitoredViewVisibilityChanged(bool visible) {
    if (!isMRAIDEnabled()) {
        return;
    }
    monitoredViewVisible_ = visible;
    // While the ad's own screens are up, their intermission tells the creative itself, and
    // tells it again once they have gone.
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (!context->intermissionUnderWay) {
        pageAd(*context)->MRAIDEventHandler()->updateVisibility(visible);
    }
}

void ZADSlotMRAIDBridge::applicationVolumeDidChange() {
    postVolumeNotification();
}

void ZADSlotMRAIDBridge::postVolumeNotification() {
    ZADRunOnMainThread(weakCall(weakSelf<ZADSlotMRAIDBridge>(), [](ZADSlotMRAIDBridge& self) {
        auto context = ZADSlotContext::whileSlotLives(self.context_);
        const auto& adView = context ? context->adView : nullptr;
        if (!adView) {
            return;
        }
        auto device = ZADDevice::sharedInstance();
        device->updateDynamicParameters();
        auto application = ZADApplication::sharedInstance();
        PlistValue::Array portNames;
        for (const auto& name : device->audioRoutePortNames()) {
            portNames.emplace_back(name);
        }
        adView->postJSNotificationUserInfo(
            "volume",
            PlistValue::Dictionary{
                {"app_volume",
                 PlistValue(static_cast<double>(application->clampedApplicationVolume()))},
                {"app_muted", PlistValue(application->applicationMuted() ? "1" : "0")},
                {"device_volume", PlistValue(static_cast<double>(device->audioVolume()))},
                {"port_names", PlistValue(std::move(portNames))}});
    }));
}

// The creative's events.

void ZADSlotMRAIDBridge::MRAIDAdDidLoad() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (!context) {
        return;
    }
    const auto handler =
        std::static_pointer_cast<ZADMRAIDEventHandling>(self<ZADSlotMRAIDBridge>());
    for (const auto& ad : {context->ad, context->loadingAd}) {
        if (ad) {
            ad->setMRAIDEventHandler(handler);
        }
    }
    auto center = NSNotificationCenter::defaultCenter();
    center->removeObserverNameObject(self<NSObject>(), kCreativeOrientationChanged,
                                     self<NSObject>());
    center->addObserverSelectorNameObject(
        self<ZADSlotMRAIDBridge>(),
        weakAction(self<ZADSlotMRAIDBridge>(),
                   &ZADSlotMRAIDBridge::notifyOrientationToMRAIDCreative),
        kCreativeOrientationChanged, self<NSObject>());
    usableInterfaceFrame_ = CGRectZero;
    creativeWebViewFrame_ = CGRectZero;
    creativeAdFrame_ = CGRectZero;
    // A creative reads its screen, size and places in its ready listener: they go ahead of
    // readiness, at once, as the page may still be loading (the ad view holds engine events
    // back until it has) and the active view samples the place only later. A banner's page
    // renders before its owner places it: its creative hears its place and readiness once
    // the ad view stands on screen in a window, or at the latest once its owner has been
    // told of the ad (and has put it where it shows it). A creative that loads after its
    // owner was told needs only the window: nothing later would tell it (a banner below the
    // fold, or one its owner hides, may never stand on screen).
    const auto view = context->adView ? context->adView->view() : nullptr;
    const bool ownerTold = context->loadState.state() == ZADSlotLoadStateMachine::ValidAd;
    readinessAwaitsPlace_ = view && !context->adType->isInterstitial() &&
                            !(ownerTold ? view->window() != nullptr : standsOnScreen(*view));
    if (view && !readinessAwaitsPlace_) {
        tellPlaceFromView(*view, Delivery::Now);
    }
    context->activeView->startActiveViewReportingIfEnabled();
    tellScreen();
    beginListeningToDeviceOrientationChangeEvent();
    notifyDeviceFeatures();
    if (!readinessAwaitsPlace_) {
        SDKDidBecomeReady();
    }
}

void ZADSlotMRAIDBridge::MRAIDAdDidUnload() {
    readinessAwaitsPlace_ = false;
    endListeningToDeviceOrientationChangeEvent();
}

void ZADSlotMRAIDBridge::adViewDidMoveToWindow() {
    tellPlaceAndReadinessOnNextTurn(true);
}

void ZADSlotMRAIDBridge::adWasShownToItsOwner() {
    tellPlaceAndReadinessOnNextTurn(false);
}

void ZADSlotMRAIDBridge::tellPlaceAndReadinessOnNextTurn(bool onScreenOnly) {
    if (!readinessAwaitsPlace_) {
        return;
    }
    // The owner places the view before it returns: the place is read on the next turn of the
    // main queue.
    dispatch_async(
        dispatch_get_main_queue(),
        weakCall(weakSelf<ZADSlotMRAIDBridge>(), [onScreenOnly](ZADSlotMRAIDBridge& self) {
            auto context = ZADSlotContext::whileSlotLives(self.context_);
            const auto view = context && context->adView ? context->adView->view() : nullptr;
            if (self.readinessAwaitsPlace_ && view && view->window() &&
                (!onScreenOnly || standsOnScreen(*view))) {
                self.readinessAwaitsPlace_ = false;
                self.tellPlaceFromView(*view, Delivery::Now);
                self.SDKDidBecomeReady();
            }
        }));
}

void ZADSlotMRAIDBridge::notifyOrientationToMRAIDCreative() {
    tellScreen();
    // A turned screen resizes an expanded ad's page with it: it hears its size and place
    // now, not at the active view's next sample, which an expanded ad may never get.
    auto context = ZADSlotContext::whileSlotLives(context_);
    const auto view = isMRAIDEnabled() && context->adView ? context->adView->view() : nullptr;
    if (view && !readinessAwaitsPlace_) {
        tellPlaceFromView(*view, Delivery::AsEngineEvent);
    }
}

void ZADSlotMRAIDBridge::tellScreen() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (!isMRAIDEnabled() || !context->adView) {
        return;
    }
    context->adView->postJSNotificationUserInfo("onScreenInfoChanged",
                                                screenInfoForPage(*context->adView));
    if (auto page = expandedPageWhileUp()) {
        page->dispatchSDKEventParameters("onScreenInfoChanged", screenInfoForPage(*page));
        tellExpandedPageItsSize(*page);
    }
}

std::shared_ptr<ZADSlotAdView> ZADSlotMRAIDBridge::expandedPageWhileUp() const {
    auto view = expandedPage_.lock();
    return view && view->window() ? std::dynamic_pointer_cast<ZADSlotAdView>(view) : nullptr;
}

void ZADSlotMRAIDBridge::tellExpandedPageItsSize(ZADSlotAdView& page) {
    const auto view = page.view();
    if (!view || !view->window()) {
        return;
    }
    const CGRect frame = ZADInterfaceRectOfView(*view);
    if (!CGRectEqualToRect(frame, expandedPageFrame_)) {
        expandedPageFrame_ = frame;
        page.dispatchSDKEventParameters("onSizeChanged", ZADMRAIDPositionDictionary(frame));
    }
}

PlistValue::Dictionary ZADSlotMRAIDBridge::screenInfoForPage(const ZADSlotAdView& page) {
    auto device = ZADDevice::sharedInstance();
    const CGRect screen = device->standardizedOrientedScreenBounds();
    usableInterfaceFrame_ = device->standardizedOrientedApplicationFrame();
    PlistValue::Dictionary info{
        {"width", PlistValue(screen.size.width)},
        {"height", PlistValue(screen.size.height)},
        {"maxSizeWidth", PlistValue(usableInterfaceFrame_.size.width)},
        {"maxSizeHeight", PlistValue(usableInterfaceFrame_.size.height)},
        {"isOrientationLandscape", PlistValue(device->orientationLandscape() ? 1 : 0)}};
    if (auto forced = page.forcedAdOrientation()) {
        info.emplace("forcedOrientation", PlistValue(std::move(*forced)));
    }
    return info;
}

void ZADSlotMRAIDBridge::notifyDeviceFeatures() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (context && context->adView) {
        context->adView->postJSNotificationUserInfo("onDeviceFeaturesReceived", deviceFeatures());
    }
}

PlistValue::Dictionary ZADSlotMRAIDBridge::deviceFeatures() {
    auto device = ZADDevice::sharedInstance();
    // An event can be added while the user has not refused the calendar: a first request
    // for access still asks.
    const auto calendarAccess = EKEventStore::authorizationStatusForEntityType(EKEntityType::Event);
    const bool calendar = calendarAccess == EKAuthorizationStatus::NotDetermined ||
                          calendarAccess == EKAuthorizationStatus::Authorized;
    return PlistValue::Dictionary{
        {"sms", PlistValue(device->canText())}, {"tel", PlistValue(device->canMakePhoneCalls())},
        {"calendar", PlistValue(calendar)},     {"storePicture", PlistValue(true)},
        {"inlineVideo", PlistValue(true)},
    };
}

PlistValue::Dictionary ZADSlotMRAIDBridge::readiness() {
    return PlistValue::Dictionary{{"js", PlistValue(ZADRequest::sdkVersion())}};
}

void ZADSlotMRAIDBridge::SDKDidBecomeReady() {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (context && context->adView) {
        context->adView->postJSNotificationUserInfo("onReadyEventReceived", readiness());
    }
}

void ZADSlotMRAIDBridge::readyExpandedPage(ZADSlotAdView& page) {
    // As engine events: the page on its new screen is most likely still loading.
    page.dispatchSDKEventParameters("onScreenInfoChanged", screenInfoForPage(page));
    page.dispatchSDKEventParameters("onDeviceFeaturesReceived", deviceFeatures());
    page.dispatchSDKEventParameters("onStateChanged",
                                    PlistValue::Dictionary{{"state", PlistValue("expanded")}});
    // While it is up it hears the screen and its size change as the banner's page does.
    expandedPage_ = page.view();
    expandedPageFrame_ = CGRectZero;
    tellExpandedPageItsSize(page);
    // The banner's place, as its own page was last told it.
    if (!CGRectEqualToRect(creativeAdFrame_, CGRectZero)) {
        page.dispatchSDKEventParameters("onDefaultPositionReceived",
                                        ZADMRAIDPositionDictionary(creativeAdFrame_));
    }
    page.dispatchSDKEventParameters("onReadyEventReceived", readiness());
}

void ZADSlotMRAIDBridge::updateVisibility(bool visible) {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (context && context->adView) {
        context->adView->dispatchSDKEventParameters(
            "onAdVisibilityChanged",
            PlistValue::Dictionary{{"visible", PlistValue(visible ? "1" : "0")}});
    }
}

void ZADSlotMRAIDBridge::updatePositionFromView(UIView& view) {
    // A creative awaiting its place hears it with its readiness, not where the view stands
    // before its owner has placed it.
    if (readinessAwaitsPlace_) {
        return;
    }
    tellPlaceFromView(view, Delivery::AsEngineEvent);
}

void ZADSlotMRAIDBridge::tellPlaceFromView(UIView& view, Delivery delivery) {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (!context || !context->adView) {
        return;
    }
    const CGRect applicationFrame =
        ZADDevice::sharedInstance()->standardizedOrientedApplicationFrame();
    if (!CGRectEqualToRect(applicationFrame, usableInterfaceFrame_)) {
        tellScreen();
    }
    if (const auto window = view.window()) {
        // Where the owner has put the view: a place it asked of its layout (constraints, a
        // parent's layout) is read once laid out, not as the view stood before.
        window->layoutIfNeeded();
        const CGRect frame = ZADInterfaceRectOfView(view);
        if (!CGRectEqualToRect(frame, creativeWebViewFrame_)) {
            creativeWebViewFrame_ = frame;
            tellPage(*context->adView, "onSizeChanged", ZADMRAIDPositionDictionary(frame),
                     delivery);
        }
    }
    if (auto page = expandedPageWhileUp()) {
        tellExpandedPageItsSize(*page);
    }
    auto delegate = context->slotDelegate.lock();
    const auto inInterface = delegate ? delegate->frameInInterface() : std::nullopt;
    if (inInterface && !CGRectEqualToRect(*inInterface, CGRectZero)) {
        const CGRect frame = offsetBy(*inInterface, applicationFrame.origin);
        if (!CGRectEqualToRect(frame, creativeAdFrame_)) {
            creativeAdFrame_ = frame;
            tellPage(*context->adView, "onDefaultPositionReceived",
                     ZADMRAIDPositionDictionary(frame), delivery);
        }
    }
}

void ZADSlotMRAIDBridge::tellPage(ZADSlotAdView& page, const std::string& name,
                                  PlistValue::Dictionary parameters, Delivery delivery) {
    if (delivery == Delivery::Now) {
        page.postJSNotificationUserInfo(name, parameters);
    } else {
        page.dispatchSDKEventParameters(name, parameters);
    }
}

void ZADSlotMRAIDBridge::handleErrorAction(const std::string& message, const std::string& action) {
    auto context = ZADSlotContext::whileSlotLives(context_);
    if (context && context->adView) {
        context->adView->dispatchSDKEventParameters(
            "onError", PlistValue::Dictionary{{"message", PlistValue(message)},
                                              {"action", PlistValue(action)}});
    }
}

void ZADSlotMRAIDBridge::beginListeningToDeviceOrientationChangeEvent() {
    if (std::exchange(isListeningToDeviceOrientationChangeEvent_, true)) {
        return;
    }
    didChangeDeviceOrientation();
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        self<ZADSlotMRAIDBridge>(),
        weakAction(self<ZADSlotMRAIDBridge>(), &ZADSlotMRAIDBridge::didChangeDeviceOrientation),
        UIApplicationDidChangeStatusBarOrientationNotification, nullptr);
}

void ZADSlotMRAIDBridge::didChangeDeviceOrientation() {
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(kCreativeOrientationChanged,
                                                                      self<NSObject>());
}

void ZADSlotMRAIDBridge::endListeningToDeviceOrientationChangeEvent() {
    if (!std::exchange(isListeningToDeviceOrientationChangeEvent_, false)) {
        return;
    }
    auto center = NSNotificationCenter::defaultCenter();
    center->removeObserverNameObject(
        self<NSObject>(), UIApplicationDidChangeStatusBarOrientationNotification, nullptr);
    center->removeObserverNameObject(self<NSObject>(), kCreativeOrientationChanged,
                                     self<NSObject>());
}
