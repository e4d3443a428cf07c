// The span of one interruption of the application by a slot's ad: from the first
// full-screen participant that presents (an interstitial, an expanded ad, the in-app
// browser, a store sheet) to the last that has given the screen back. The slot keeps it for
// its next screens; it hears when it is under way. Beginning counts a full-screen
// presentation of the process (its "kAdModalViewControllerWillPresentFullScreen" pauses
// every slot's reload and covered video), tells the slot its screen is presented, keeps the
// device awake and hides the ad from its rich-media page (unless the first participant shows
// the ad itself: an expanded or resized banner); ending gives back the idle timer
// and, when a participant changed it, the status bar, tells the slot its screen is
// dismissed, ends the presentation ("kAdModalViewControllerDidDismissFullScreen") and tells
// the page whether the ad is seen, as the slot tells it again from then on.
//
// Participants are held weakly: one that goes away without giving the screen back is
// dropped at the next participant call, as is one whose screen the platform took down
// unheard (a sheet going with the ad's screen beneath it), and the intermission ends when
// none is left, at the latest when the intermission itself goes, so a begun intermission
// always ends. When the application returns to the foreground, participants that ask for
// it give up the screen one after another: each one's turn waits until the one before has
// left.
//
// Main thread.
#pragma once

#include "ads/base/ZADWeakReference.h"
#include "ads/core/slot/ZADFullScreenPresentations.h"
#include "platform/base/NSObject.h"

#include <deque>
#include <functional>
#include <memory>

class ZADSlotAdViewEvents;

class ZADIntermission : public NSObject {
    NS_OBJECT(ZADIntermission)
public:
    // Null without a slot.
    static std::shared_ptr<ZADIntermission>
    initWithSlot(const std::shared_ptr<ZADSlotAdViewEvents>& slot);
    ~ZADIntermission() override;

    // Participants are NSObjects that are ZADIntermitting; a null one is ignored.
    void addParticipant(const std::shared_ptr<NSObject>& participant);
    // The participant is about to hide the status bar: it comes back when the
    // intermission ends.
    void participantWillOverrideStatusBarVisibility(const std::shared_ptr<NSObject>& participant);
    void participantWillRelinquishScreen(const std::shared_ptr<NSObject>& participant);
    // Also the "will" step first, when the participant did not announce it.
    void participantDidRelinquishScreen(const std::shared_ptr<NSObject>& participant);
    void applicationWillEnterForegroundWithNotification();

    const ZADWeakReference::Set& activeParticipants() const { return activeParticipants_; }
    const ZADWeakReference::Set& deactivatingParticipants() const {
        return deactivatingParticipants_;
    }
    std::shared_ptr<ZADSlotAdViewEvents> slot() const { return slot_.lock(); }

private:
    ZADIntermission() = default;

    void cleanUpDeallocatedParticipants();
    // The first participant keeping the ad in sight leaves its page's visibility alone.
    void begin(bool adStaysInSight);
    void willEnd();
    void didEnd();
    // The presentation ends (its notification carries the intermission while it lives),
    // then the slot and the page hear that the ad is back.
    void announceEnd();
    // The foreground-return dismissals, one at a time, each on a later turn of the main
    // queue, while no participant is leaving.
    void suspendDeactivationQueue() { deactivationSuspended_ = true; }
    void resumeDeactivationQueue();
    void runNextDeactivation();

    std::weak_ptr<ZADSlotAdViewEvents> slot_;
    ZADWeakReference::Set activeParticipants_;
    ZADWeakReference::Set deactivatingParticipants_;
    std::deque<std::function<void()>> deactivationQueue_;
    bool deactivationSuspended_ = false;
    bool deactivationScheduled_ = false;
    bool publisherIdleTimerDisabled_ = false;
    bool statusBarWasOriginallyHidden_ = false;
    bool statusBarOverridden_ = false;
    // Up from `begin` to `announceEnd`.
    ZADFullScreenPresentations::Presentation presentation_;
};
