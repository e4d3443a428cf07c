/*
 * Implements the base full-screen ad screen. Presenting hands the screen to its presenter,
 * creating a modal one when none is set. It also makes the screen own itself through retainCycle_,
 * which a process-wide list records for resetForTesting, and joins the slot's intermission.
 * Touches are off from the start of a presentation until finishAppearing, and off again from a
 * relinquish. Dismissal reaches finishDismissal through the relinquish callback or through
 * viewDidDisappear on a platform dismissal. Destruction runs any dismissal completion still set
 * and writes the dismissal time into the ad's statistics.
 */
#include "ads/render/screens/ZADViewController.h"

#include "ads/base/ZADAbsoluteTime.h"
#include "ads/base/ZADLogger.h"
#include "ads/core/ZADAd.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/ZADRenderResetStage.h"
#include "ads/render/overlays/ZADIntermission.h"
#include "ads/render/overlays/ZADModalOverlayPresenter.h"
#include "ads/render/overlays/ZADOverlayPresenting.h"
#include "ads/signals/ZADStatisticDictionary.h"
#include "platform/base/ProcessResets.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIView.h"

#include <vector>

namespace {

// The screens that took ownership of themselves, each until it relinquishes the screen.
std::vector<std::weak_ptr<ZADViewController>>& screensOwningThemselves() {
    // Allocated once and never freed, so no exit-time destructor ever runs for the list.
    static auto* screens = new std::vector<std::weak_ptr<ZADViewController>>;
    return *screens;
}

const ProcessResets::Registration kZADViewControllerReset(kZADRenderResetStage,
                                                          &ZADViewController::resetForTesting);

} // namespace

std::shared_ptr<ZADViewController> ZADViewController::init() {
    return make<ZADViewController>();
}

ZADViewController::~ZADViewController() {
    // A completion that finishDismissal never ran still runs here, so its caller hears the screen
    // has gone.
    if (auto completion = std::move(dismissalCompletion_)) {
        completion();
    }
    recordDismissal();
}

void ZADViewController::resetForTesting() {
    // The list is swapped for an empty one before the loop, so afterwards it holds no entries,
    // dead ones included. Locking keeps each screen alive while its self-reference is dropped; the
    // screen may then be destroyed when `screen` leaves scope.
    for (const auto& owned : std::exchange(screensOwningThemselves(), {})) {
        if (auto screen = owned.lock()) {
            screen->retainCycle_.reset();
        }
    }
}

void ZADViewController::setSupportedOrientations(unsigned mask) {
    if (mask != 0) {
        supportedOrientations_ = mask;
    }
}

void ZADViewController::setPresenter(std::shared_ptr<ZADOverlayPresenting> presenter) {
    presenter_ = std::move(presenter);
    // A null presenter is allowed; presentFromViewControllerCompletion then creates the modal one
    // on demand.
    if (presenter_) {
        presenter_->setPresentedViewController(weakSelf<ZADViewController>());
    }
}

void ZADViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->setOpaque(true);
    root->setBackgroundColor(UIColor::blackColor());
    root->setClipsToBounds(true);
}

bool ZADViewController::presentFromViewControllerCompletion(
    const std::shared_ptr<UIViewController>& from, std::function<void()> completion) {
    if (!from) {
        ZADLogger::sharedInstance()->logPublicMessage(
            "No UIViewController supplied to the ad. Cannot continue.");
        return false;
    }
    if (!presenter_) {
        setPresenter(ZADModalOverlayPresenter::init());
    }
    // Both early returns change no state: no self-ownership and no intermission.
    if (!presenter_->isReadyToPresent()) {
        return false;
    }
    // Touches stay off until the presenter's completion reaches finishAppearing.
    view()->setUserInteractionEnabled(false);
    retainCycle_ = self<ZADViewController>();
    // Dead entries are pruned before each push, so repeated presentations do not grow the list.
    std::erase_if(screensOwningThemselves(), [](const auto& screen) { return screen.expired(); });
    screensOwningThemselves().push_back(retainCycle_);
    // Joining before the presenter runs means viewWillAppear finds intermission_ set and does not
    // join a second time.
    addToCurrentIntermission();
    const bool presented = presenter_->presentFromViewControllerCompletion(
        from, [weak = weakSelf<ZADViewController>(), completion = std::move(completion)] {
            if (auto self = weak.lock()) {
                self->finishAppearing();
            }
            if (completion) {
                completion();
            }
        });
    if (!presented) {
        // Nothing went up: the intermission must not wait for this screen.
        auto keepAlive = std::move(retainCycle_);
        view()->setUserInteractionEnabled(true);
        if (intermission_) {
            intermission_->participantWillRelinquishScreen(self<NSObject>());
        }
        finishDismissal();
    }
    return presented;
}

void ZADViewController::addToCurrentIntermission() {
    auto slot = slot_.lock();
    if (!slot) {
        return;
    }
    if (!slot->intermission()) {
        slot->setIntermission(ZADIntermission::initWithSlot(slot));
    }
    intermission_ = slot->intermission();
    intermission_->addParticipant(self<NSObject>());
}

void ZADViewController::finishAppearing() {
    view()->setUserInteractionEnabled(true);
}

void ZADViewController::relinquishScreenWithCompletion(std::function<void()> completion) {
    // Resetting retainCycle_ may drop the last owner; this local keeps the object alive for the
    // rest of the method.
    auto keepAlive = self<ZADViewController>();
    view()->setUserInteractionEnabled(false);
    retainCycle_.reset();
    if (intermission_) {
        intermission_->participantWillRelinquishScreen(self<NSObject>());
    }
    // If the screen is destroyed before the dismissal completes, finishDismissal is skipped. The
    // destructor still runs dismissalCompletion_, and the caller's completion runs regardless.
    auto finish = [weak = weakSelf<ZADViewController>(), completion = std::move(completion)] {
        if (auto self = weak.lock()) {
            self->finishDismissal();
        }
        if (completion) {
            completion();
        }
    };
    if (presenter_) {
        presenter_->dismissWithCompletionHandler(std::move(finish));
    } else {
        finish();
    }
}

void ZADViewController::finishDismissal() {
    // Both members are moved out, so when finishDismissal runs a second time, from
    // viewDidDisappear and from a relinquish callback, the intermission and the completion are
    // each reached only once.
    if (auto intermission = std::move(intermission_)) {
        intermission->participantDidRelinquishScreen(self<NSObject>());
    }
    if (auto completion = std::move(dismissalCompletion_)) {
        dismissalCompletion_ = nullptr;
        completion();
    }
}

void ZADViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Covers a platform presentation that bypassed presentFromViewControllerCompletion.
    // isBeingPresented excludes reappearing after a covering screen leaves.
    if (isBeingPresented() && !intermission_) {
        addToCurrentIntermission();
    }
}

void ZADViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (isBeingDismissed() && intermission_) {
        intermission_->participantWillRelinquishScreen(self<NSObject>());
    }
}

void ZADViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // A plain platform dismissal never goes through relinquishScreenWithCompletion, so this is
    // where it leaves the intermission.
    if (isBeingDismissed()) {
        finishDismissal();
    }
}

void ZADViewController::presentViewControllerAnimatedCompletion(
    std::shared_ptr<UIViewController> controller, bool animated, std::function<void()> completion) {
    // Another screen is presented through the presenter's presentation controller unless that
    // controller is missing or is this screen itself.
    auto presentation = presenter_ ? presenter_->presentationViewController() : nullptr;
    if (!presentation || presentation.get() == this) {
        UIViewController::presentViewControllerAnimatedCompletion(std::move(controller), animated,
                                                                  std::move(completion));
    } else {
        presentation->presentViewControllerAnimatedCompletion(std::move(controller), animated,
                                                              std::move(completion));
    }
}

void ZADViewController::dismissViewControllerAnimatedCompletion(bool animated,
                                                                std::function<void()> completion) {
    auto presentation = presenter_ ? presenter_->presentationViewController() : nullptr;
    if (!presentation || presentation.get() == this) {
        UIViewController::dismissViewControllerAnimatedCompletion(animated, std::move(completion));
    } else {
        presentation->dismissViewControllerAnimatedCompletion(animated, std::move(completion));
    }
}

void ZADViewController::recordDismissal() {
    auto slot = slot_.lock();
    // Nothing is recorded without a live slot, an ad and its statistics.
    auto statistics = slot && slot->ad() ? slot->ad()->statistics() : nullptr;
    if (!statistics) {
        return;
    }
    const auto now = static_cast<int64_t>(ZADMonotonicTimeInMilliseconds());
    statistics->setObjectForKeyShouldNotifyDelegate(PlistValue(now), "tlanding_page_load_dismiss",
                                                    true);
    // For example, a "tclickcurr" of 1200 and a `now` of 5200 append the pair [1200, 5200] to the
    // "tclick" array.
    const PlistValue click = statistics->objectForKeyedSubscript("tclickcurr");
    if (!click.isNull()) {
        statistics->addObjectToArrayWithKeyShouldNotifyDelegate(
            PlistValue(PlistValue::Array{click, PlistValue(now)}), "tclick", true);
    }
}
