#include "ads/core/slot/ZADSlotMRAIDBridge.h"

#include "ads/base/ZADRunOnMainThread.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/core/ZADRequest.h"
#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADRectForStatusBarOrientation.h"
#include "ads/signals/ZADSDKCoreRectDictionary.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WeakAction.h"

#include <utility>

namespace {
constexpr const char* kCreativeOrientationChanged = "zad_slot_creative_orientation_changed";

// {"width", "height", "x", "y"} of the standardised rectangle.
PlistValue::Dictionary positionDictionary(const CGRect& rect) {
    return ZADSDKCoreRectDictionaryFromCGRect(CGRectStandardize(rect));
}

CGRect offsetBy(const CGRect& rect, const CGPoint& origin) {
    return CGRectOffset(rect, -origin.x, -origin.y);
}
} // namespace

std::shared_ptr<ZADSlotMRAIDBridge>
ZADSlotMRAIDBridge::initWithSlot(const std::shared_ptr<ZADSlot>& slot) {
    auto bridge = make<ZADSlotMRAIDBridge>();
    bridge->slot_ = slot;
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
    auto slot = slot_.lock();
    return slot && slot->ad() && slot->ad()->MRAIDEventHandler() != nullptr;
}

void ZADSlotMRAIDBridge::monitoredViewVisibilityChanged(bool visible) {
    if (!isMRAIDEnabled()) {
        return;
    }
    monitoredViewVisible_ = visible;
    // A full-screen presentation of the ad tells the creative itself.
    auto slot = slot_.lock();
    if (!slot->intermission()) {
        slot->ad()->MRAIDEventHandler()->updateVisibility(visible);
    }
}

void ZADSlotMRAIDBridge::applicationVolumeDidChange() {
    postVolumeNotification();
}

void ZADSlotMRAIDBridge::postVolumeNotification() {
    ZADRunOnMainThread(weakCall(weakSelf<ZADSlotMRAIDBridge>(), [](ZADSlotMRAIDBridge& self) {
        auto slot = self.slot_.lock();
        const auto& adView = slot ? slot->adView() : nullptr;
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
    auto slot = slot_.lock();
    if (!slot) {
        return;
    }
    const auto handler =
        std::static_pointer_cast<ZADMRAIDEventHandling>(self<ZADSlotMRAIDBridge>());
    for (const auto& ad : {slot->ad(), slot->loadingAd()}) {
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
    slot->activeView()->startActiveViewReportingIfEnabled();
    notifyOrientationToMRAIDCreative();
    beginListeningToDeviceOrientationChangeEvent();
    notifyDeviceFeatures();
    SDKDidBecomeReady();
}

void ZADSlotMRAIDBridge::MRAIDAdDidUnload() {
    endListeningToDeviceOrientationChangeEvent();
}

void ZADSlotMRAIDBridge::notifyOrientationToMRAIDCreative() {
    auto slot = slot_.lock();
    if (!isMRAIDEnabled() || !slot->adView()) {
        return;
    }
    auto device = ZADDevice::sharedInstance();
    const CGRect screen = device->standardizedOrientedScreenBounds();
    usableInterfaceFrame_ = device->standardizedOrientedApplicationFrame();
    PlistValue::Dictionary info{
        {"width", PlistValue(screen.size.width)},
        {"height", PlistValue(screen.size.height)},
        {"maxSizeWidth", PlistValue(usableInterfaceFrame_.size.width)},
        {"maxSizeHeight", PlistValue(usableInterfaceFrame_.size.height)},
        {"isOrientationLandscape", PlistValue(device->orientationLandscape() ? 1 : 0)}};
    if (auto forced = slot->adView()->forcedAdOrientation()) {
        info.emplace("forcedOrientation", PlistValue(std::move(*forced)));
    }
    slot->adView()->postJSNotificationUserInfo("onScreenInfoChanged", info);
}

void ZADSlotMRAIDBridge::notifyDeviceFeatures() {
    auto slot = slot_.lock();
    if (!slot || !slot->adView()) {
        return;
    }
    auto device = ZADDevice::sharedInstance();
    // An event can be added while the user has not refused the calendar: a first request
    // for access still asks.
    const auto calendarAccess =
        EKEventStore::authorizationStatusForEntityType(EKEntityType::Event);
    const bool calendar = calendarAccess == EKAuthorizationStatus::NotDetermined ||
                          calendarAccess == EKAuthorizationStatus::Authorized;
    slot->adView()->postJSNotificationUserInfo("onDeviceFeaturesReceived",
                                               PlistValue::Dictionary{
                                                   {"sms", PlistValue(device->canText())},
                                                   {"tel", PlistValue(device->canMakePhoneCalls())},
                                                   {"calendar", PlistValue(calendar)},
                                                   {"storePicture", PlistValue(true)},
                                                   {"inlineVideo", PlistValue(true)},
                                               });
}

void ZADSlotMRAIDBridge::SDKDidBecomeReady() {
    auto slot = slot_.lock();
    if (!slot || !slot->adView()) {
        return;
    }
    slot->adView()->postJSNotificationUserInfo(
        "onReadyEventReceived",
        PlistValue::Dictionary{{"js", PlistValue(ZADRequest::sdkVersion())}});
}

void ZADSlotMRAIDBridge::updateVisibility(bool visible) {
    auto slot = slot_.lock();
    if (slot && slot->adView()) {
        slot->adView()->dispatchSDKEventParameters(
            "onAdVisibilityChanged",
            PlistValue::Dictionary{{"visible", PlistValue(visible ? "1" : "0")}});
    }
}

void ZADSlotMRAIDBridge::updatePositionFromView(UIView& view) {
    auto slot = slot_.lock();
    if (!slot || !slot->adView()) {
        return;
    }
    const CGRect applicationFrame =
        ZADDevice::sharedInstance()->standardizedOrientedApplicationFrame();
    if (!CGRectEqualToRect(applicationFrame, usableInterfaceFrame_)) {
        notifyOrientationToMRAIDCreative();
    }
    // Every window is on the main screen here.
    if (view.window()) {
        const CGRect frame =
            offsetBy(ZADRectForStatusBarOrientation(view.convertRectToView(view.bounds(), nullptr)),
                     applicationFrame.origin);
        if (!CGRectEqualToRect(frame, creativeWebViewFrame_)) {
            creativeWebViewFrame_ = frame;
            slot->adView()->dispatchSDKEventParameters("onSizeChanged", positionDictionary(frame));
        }
    }
    auto delegate = slot->slotDelegate();
    const auto inInterface = delegate ? delegate->frameInInterface() : std::nullopt;
    if (inInterface && !CGRectEqualToRect(*inInterface, CGRectZero)) {
        const CGRect frame = offsetBy(*inInterface, applicationFrame.origin);
        if (!CGRectEqualToRect(frame, creativeAdFrame_)) {
            creativeAdFrame_ = frame;
            slot->adView()->dispatchSDKEventParameters("onDefaultPositionReceived",
                                                       positionDictionary(frame));
        }
    }
}

void ZADSlotMRAIDBridge::handleErrorAction(const std::string& message, const std::string& action) {
    auto slot = slot_.lock();
    if (slot && slot->adView()) {
        slot->adView()->dispatchSDKEventParameters(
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
