/*
 * Pauses a slot's reloading and video while the application is inactive or a full-screen ad
 * presentation is up, then resumes them. Observers hold the context weakly and act only while the
 * slot lives. Video resumes only after this slot marked it paused and no presentation remains.
 */
#include "ads/core/slot/ZADSlotPauses.h"

#include "ads/core/ZADSlotAdView.h"
#include "ads/core/slot/ZADFullScreenPresentations.h"
#include "ads/core/slot/ZADSlotActiveView.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "ads/core/slot/ZADSlotNotifications.h"
#include "ads/core/slot/ZADSlotReloadTimer.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"

bool ZADSlotPauses::mayPlayVideo(ZADSlotContext& context) {
    // The ad's own presentation, while under way, counts as one of those up: any other
    // still holds the video.
    if (ZADFullScreenPresentations::count() <= (context.intermissionUnderWay ? 1u : 0u)) {
        return true;
    }
    context.videoPausedForFullScreen = true;
    return false;
}

void ZADSlotPauses::observeForContext(const std::shared_ptr<NSObject>& observer,
                                      const std::weak_ptr<ZADSlotContext>& context) {
    auto center = NSNotificationCenter::defaultCenter();
    // Each handler is a plain function of the context, and the block captures only the weak
    // context, so no observer keeps the slot alive.
    const auto observe = [&](const char* name, void (*handle)(ZADSlotContext&)) {
        center->addObserverSelectorNameObject(
            observer,
            [context, handle](const NSNotification&) {
                if (auto live = ZADSlotContext::whileSlotLives(context)) {
                    handle(*live);
                }
            },
            name, nullptr);
    };
    observe(UIApplicationWillResignActiveNotification, [](ZADSlotContext& context) {
        context.reloadTimer->stop();
        context.activeView->sampleMonitor();
    });
    observe(UIApplicationDidBecomeActiveNotification, [](ZADSlotContext& context) {
        // The reload timer restarts only if the timer allows it, given whether a load has ever
        // been attempted.
        context.reloadTimer->scheduleIfAllowed(context.hasAttemptedALoad);
        context.activeView->sampleMonitor();
    });
    observe(kAdModalViewControllerWillPresentFullScreen, [](ZADSlotContext& context) {
        context.reloadTimer->stop();
        // A banner outside any window is neither paused nor marked, so a later dismissal leaves it
        // alone.
        if (context.adView && context.adView->view()->window()) {
            context.adView->pauseVideo();
            context.videoPausedForFullScreen = true;
        }
    });
    observe(kAdModalViewControllerDidDismissFullScreen, [](ZADSlotContext& context) {
        context.reloadTimer->scheduleIfAllowed(context.hasAttemptedALoad);
        // With nested presentations, video waits until the count falls to zero, while reloading is
        // rescheduled on every dismissal.
        if (context.videoPausedForFullScreen && ZADFullScreenPresentations::count() == 0) {
            context.videoPausedForFullScreen = false;
            if (context.adView && context.adView->view()->window()) {
                context.adView->resumeVideo();
            }
        }
    });
}
