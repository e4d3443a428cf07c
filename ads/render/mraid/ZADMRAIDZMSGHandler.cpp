#include "ads/render/mraid/ZADMRAIDZMSGHandler.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/ZADOrientationFunctions.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/mraid/ZADMRAIDResizeProperties.h"
#include "ads/render/opener/ZADOpener.h"
#include "ads/render/screens/ZADAdAppViewController.h"
#include "platform/base/Clock.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/WeakAction.h"

#include <cmath>
#include <map>
#include <utility>

namespace {
constexpr unsigned kAllOrientations = UIInterfaceOrientationMaskAll;
constexpr unsigned kPortraitFamily =
    UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown;
constexpr unsigned kLandscapeFamily =
    UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight;
} // namespace

const ZADZMSGHandler::ActionTable& ZADMRAIDZMSGHandler::actionBlockDictionary() const {
    static const ActionTable table{
        {"mraid", action(&ZADMRAIDZMSGHandler::adViewDidReceiveMRAIDNotification)},
        {"mraidLoaded", action(&ZADMRAIDZMSGHandler::adViewDidReceiveMRAIDLoadNotification)},
    };
    return table;
}

void ZADMRAIDZMSGHandler::adViewDidReceiveMRAIDLoadNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters&) {
    auto slot = opener_->slot();
    if (!slot || !adView || slot->adView().get() != static_cast<ZADSlotAdView*>(adView.get())) {
        return;
    }
    slot->MRAIDAdDidLoad();
}

void ZADMRAIDZMSGHandler::adViewDidReceiveMRAIDNotification(
    const std::shared_ptr<ZADAdView>& adView, const Parameters& parameters) {
    using Member =
        void (ZADMRAIDZMSGHandler::*)(const std::shared_ptr<ZADAdView>&, const Parameters&);
    struct SubAction {
        Member member;
        bool opens; // puts a screen or a question over the app
    };
    // A resize stays inside the ad: it has a bound of its own (adViewActionResize).
    static const std::map<std::string, SubAction> subActions = {
        {"resize", {&ZADMRAIDZMSGHandler::adViewActionResize, false}},
        {"storePicture", {&ZADMRAIDZMSGHandler::adViewActionStorePicture, true}},
        {"createCalendarEvent", {&ZADMRAIDZMSGHandler::adViewActionCreateCalendarEvent, true}},
        {"setOrientationProperties",
         {&ZADMRAIDZMSGHandler::adViewActionSetOrientationProperties, false}},
    };
    const auto* name = valueForKey(parameters, "a");
    auto found = name ? subActions.find(*name) : subActions.end();
    if (found == subActions.end()) {
        return;
    }
    const auto member = found->second.member;
    if (!found->second.opens) {
        (this->*member)(adView, parameters);
        return;
    }
    // The page waits on its call: a refusal, the cap's too, tells it that nothing happens.
    opener_->callUnderCapForMRAIDAction(*appOpeningLimiter_, found->first.c_str(),
                                        [&] { (this->*member)(adView, parameters); });
}

void ZADMRAIDZMSGHandler::adViewActionResize(const std::shared_ptr<ZADAdView>& adView,
                                             const Parameters& parameters) {
    pendingResize_ = ZADMRAIDResizeProperties::MRAIDResizePropertiesWithDictionary(parameters);
    pendingResizeAdView_ = adView;
    pendingResizeStateChanges_ = opener_->stateChangesAsked();
    if (resizeScheduled_) {
        return; // the resize waiting takes these properties instead
    }
    const double wait = lastResizeTime_ ? *lastResizeTime_ + kMinimumResizeInterval -
                                              Clock::current().monotonicNow()
                                        : 0;
    if (wait <= 0) {
        applyPendingResize();
        return;
    }
    resizeScheduled_ = true;
    dispatch_after(wait, dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADMRAIDZMSGHandler>(), [](ZADMRAIDZMSGHandler& self) {
                       self.resizeScheduled_ = false;
                       self.applyPendingResize();
                   }));
}

void ZADMRAIDZMSGHandler::applyPendingResize() {
    auto properties = std::exchange(pendingResize_, nullptr);
    auto adView = std::exchange(pendingResizeAdView_, {}).lock();
    // A close, expand or web app the page asked for since leaves it in a state this resize
    // was not asked from: carried out now it would move an ad that is no longer there.
    if (pendingResizeStateChanges_ != opener_->stateChangesAsked()) {
        return;
    }
    lastResizeTime_ = Clock::current().monotonicNow();
    // The opener still acts where the page's last message found the ad, which a resize
    // carried out since may have moved onto a screen of its own: it resizes the ad where it
    // is now, as the ad-view delegate would tell it for a new message.
    if (adView) {
        opener_->setViewController(adView->viewController());
        opener_->setAdView(adView);
    }
    opener_->openWebAppWithResizeProperties(properties);
}

void ZADMRAIDZMSGHandler::adViewActionStorePicture(const std::shared_ptr<ZADAdView>&,
                                                   const Parameters& parameters) {
    const auto* text = valueForKey(parameters, "iurl");
    opener_->openPromptToStorePictureAtURL(text ? NSURL::URLWithString(*text) : nullptr);
}

void ZADMRAIDZMSGHandler::adViewActionCreateCalendarEvent(const std::shared_ptr<ZADAdView>&,
                                                          const Parameters& parameters) {
    opener_->openCalendarWithDictionary(parameters);
}

unsigned ZADMRAIDZMSGHandler::orientationMaskForPropertiesCurrentOrientation(
    const std::string& allowOrientationChange, const std::string& forceOrientation,
    unsigned screenOrientations, long currentOrientation) {
    const auto current = static_cast<unsigned>(1UL << currentOrientation);
    if (NSString::boolValue(allowOrientationChange)) {
        return kAllOrientations;
    }
    if (forceOrientation == "none") {
        if (screenOrientations == 0 ||
            ZADOrientationMaskHasPortraitAndLandscape(screenOrientations)) {
            return current;
        }
        return screenOrientations;
    }
    static const std::map<std::string, unsigned> masks = {
        {"any", kAllOrientations}, {"portrait", kPortraitFamily}, {"landscape", kLandscapeFamily}};
    auto found = masks.find(forceOrientation);
    return found == masks.end() ? 0 : found->second;
}

void ZADMRAIDZMSGHandler::adViewActionSetOrientationProperties(const std::shared_ptr<ZADAdView>&,
                                                               const Parameters& parameters) {
    auto screen = std::dynamic_pointer_cast<ZADAdAppViewController>(opener_->viewController());
    if (!screen) {
        return;
    }
    const auto* allow = valueForKey(parameters, "allowOrientationChange");
    const auto* force = valueForKey(parameters, "forceOrientation");
    if (!allow || !force) {
        auto slot = opener_->slot();
        auto handler = slot && slot->ad() ? slot->ad()->MRAIDEventHandler() : nullptr;
        if (handler) {
            handler->handleErrorAction("Received invalid orientation properties",
                                       "setOrientationProperties");
        }
        return;
    }
    const unsigned mask = orientationMaskForPropertiesCurrentOrientation(
        *allow, *force, screen->adOrientations(),
        static_cast<long>(UIApplication::sharedApplication()->statusBarOrientation()));
    // A duration the page cannot mean (not a number, negative, endless) is no animation. It
    // is set before the mask, so that the update the mask starts uses it.
    const auto* durationText = valueForKey(parameters, "animationDuration");
    const double duration = durationText ? NSString::doubleValue(*durationText) : 0;
    screen->setAdOrientationsOverridesLockedOrientation(true);
    screen->setOrientationUpdateAnimationDuration(std::isfinite(duration) && duration > 0 ? duration
                                                                                          : 0);
    screen->setAdOrientations(mask);
}
