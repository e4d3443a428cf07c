/*
 * Tracks one interruption of the app by a slot's ad, holding participants weakly in two sets,
 * active and deactivating. The first participant to join calls begin, which records the idle timer
 * and status bar, marks the slot and starts a full-screen presentation. When the last active
 * participant relinquishes the screen, willEnd gives that state back; when the last deactivating
 * one is done, didEnd and announceEnd close the round. Each participant call first sweeps out
 * participants that are gone or were taken down, and that sweep can itself end the round. On a
 * return to the foreground, dismissals are queued; they run one per main-queue turn and pause
 * while any participant is leaving.
 */
#include "ads/render/overlays/ZADIntermission.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADMRAIDEventHandling.h"
#include "ads/core/slot/ZADSlotAdViewEvents.h"
#include "ads/render/overlays/ZADIntermitting.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/WeakAction.h"

#include <vector>

namespace {
// Drops the references whose participant has gone; whether any was dropped.
bool dropDeallocated(ZADWeakReference::Set& set) {
    // erase_if returns how many references it removed, so any removal makes this true.
    return std::erase_if(set, [](const auto& reference) { return !reference->weakObject(); }) > 0;
}

void tellMRAIDVisibility(const std::shared_ptr<ZADSlotAdViewEvents>& slot, bool visible) {
    // Without a slot, an ad or its rich-media handler, nobody hears it and nothing happens.
    if (slot && slot->ad()) {
        if (auto handler = slot->ad()->MRAIDEventHandler()) {
            handler->updateVisibility(visible);
        }
    }
}
} // namespace

std::shared_ptr<ZADIntermission>
ZADIntermission::initWithSlot(const std::shared_ptr<ZADSlotAdViewEvents>& slot) {
    // Without a slot there is nobody to report the span to, so there is no intermission.
    if (!slot) {
        return nullptr;
    }
    auto intermission = make<ZADIntermission>();
    intermission->slot_ = slot;
    return intermission;
}

ZADIntermission::~ZADIntermission() {
    // Every begun intermission ends: with participants still showing, now. The object of
    // the notifications is gone already; their observers take them from any sender.
    // Participants that went first without leaving still count: their intermission began.
    const bool active = !activeParticipants_.empty();
    // willEnd already ran when the last active participant left, so it runs here only if some are
    // still active; announceEnd runs whenever didEnd has not yet closed the round.
    if (active) {
        willEnd();
    }
    if (active || !deactivatingParticipants_.empty()) {
        announceEnd();
    }
}

void ZADIntermission::addParticipant(const std::shared_ptr<NSObject>& participant) {
    cleanUpDeallocatedParticipants();
    if (!participant) {
        return;
    }
    // A round begins only when both sets are empty; a participant that joins while others are
    // still leaving joins the current round.
    if (activeParticipants_.empty() && deactivatingParticipants_.empty()) {
        const auto intermitting = std::dynamic_pointer_cast<ZADIntermitting>(participant);
        // A participant that is not ZADIntermitting counts as not keeping the ad in sight, so the
        // page is told the ad is hidden.
        begin(intermitting && intermitting->keepsTheAdInSight());
    }
    activeParticipants_.insert(ZADWeakReference::initWithObject(participant));
}

void ZADIntermission::participantWillOverrideStatusBarVisibility(const std::shared_ptr<NSObject>&) {
    statusBarOverridden_ = true;
}

void ZADIntermission::participantWillRelinquishScreen(
    const std::shared_ptr<NSObject>& participant) {
    cleanUpDeallocatedParticipants();
    // Pauses the queued foreground dismissals while a participant leaves; they resume once the
    // deactivating set is empty after a "did" call.
    suspendDeactivationQueue();
    // A participant that is already leaving, or was never added, changes nothing.
    if (!participant || !ZADWeakReference::setContainsObject(activeParticipants_, participant)) {
        return;
    }
    auto reference = ZADWeakReference::initWithObject(participant);
    activeParticipants_.erase(reference);
    deactivatingParticipants_.insert(reference);
    // willEnd runs only when the last active participant starts leaving; didEnd waits until every
    // leaving participant has finished.
    if (activeParticipants_.empty()) {
        willEnd();
    }
}

void ZADIntermission::participantDidRelinquishScreen(const std::shared_ptr<NSObject>& participant) {
    cleanUpDeallocatedParticipants();
    auto keepAlive = self<ZADIntermission>(); // ending may make the slot let go of it
    // A participant that skipped the "will" step goes through it now: it moves to the deactivating
    // set, and willEnd runs if it was the last active one.
    if (participant && ZADWeakReference::setContainsObject(activeParticipants_, participant)) {
        participantWillRelinquishScreen(participant);
    }
    if (participant &&
        ZADWeakReference::setContainsObject(deactivatingParticipants_, participant)) {
        deactivatingParticipants_.erase(ZADWeakReference::initWithObject(participant));
        // The round ends only when both sets are empty. For example, with A and B active, A
        // finishing leaves B active, so nothing ends.
        if (deactivatingParticipants_.empty() && activeParticipants_.empty()) {
            didEnd();
        }
    }
    // Resumes the dismissals once nobody is leaving, even when this participant was not known
    // here.
    if (deactivatingParticipants_.empty()) {
        resumeDeactivationQueue();
    }
}

void ZADIntermission::cleanUpDeallocatedParticipants() {
    // Participants taken down unheard leave first (each one's leaving cleans up again).
    std::vector<std::shared_ptr<ZADIntermitting>> participants;
    // The participants are copied out first because each one's leaving calls back into this object
    // and can change the set being walked.
    for (const auto& reference : activeParticipants_) {
        if (auto participant =
                std::dynamic_pointer_cast<ZADIntermitting>(reference->weakObject())) {
            participants.push_back(std::move(participant));
        }
    }
    for (const auto& participant : participants) {
        participant->leaveIfTakenDown();
    }
    const bool droppedActive = dropDeallocated(activeParticipants_);
    const bool droppedDeactivating = dropDeallocated(deactivatingParticipants_);
    // Only a drop that emptied the active set calls willEnd here; if the set was empty before,
    // willEnd already ran.
    if (droppedActive && activeParticipants_.empty()) {
        willEnd();
    }
    // A drop that leaves nobody leaving frees the queue, and ends the round when no active
    // participant is left either.
    if ((droppedActive || droppedDeactivating) && deactivatingParticipants_.empty()) {
        resumeDeactivationQueue();
        if (activeParticipants_.empty()) {
            didEnd();
        }
    }
}

void ZADIntermission::begin(bool adStaysInSight) {
    auto slot = slot_.lock();
    // The slot is held weakly and may be gone; the presentation and app state are still taken.
    if (slot) {
        slot->setIntermissionUnderWay(true);
    }
    presentation_ = ZADFullScreenPresentations::begin(self<NSObject>());
    if (slot) {
        slot->adWillPresentScreen();
    }
    auto application = UIApplication::sharedApplication();
    // Records the app's own idle-timer setting so that willEnd can give it back.
    publisherIdleTimerDisabled_ = application->isIdleTimerDisabled();
    application->setIdleTimerDisabled(true);
    // This recorded state is put back only if a participant of this round overrides the status
    // bar.
    statusBarWasOriginallyHidden_ = application->isStatusBarHidden();
    // Only a participant of this round changes it: a change of an earlier one is undone.
    statusBarOverridden_ = false;
    if (!adStaysInSight) {
        tellMRAIDVisibility(slot, false);
    }
    // The observer is removed in didEnd, so foreground returns are heard only while the round
    // lasts.
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        self<NSObject>(),
        weakAction(self<ZADIntermission>(),
                   &ZADIntermission::applicationWillEnterForegroundWithNotification),
        UIApplicationWillEnterForegroundNotification, nullptr);
}

void ZADIntermission::willEnd() {
    auto application = UIApplication::sharedApplication();
    // Restores the setting recorded in begin.
    application->setIdleTimerDisabled(publisherIdleTimerDisabled_);
    if (statusBarOverridden_) {
        application->setStatusBarHidden(statusBarWasOriginallyHidden_);
    }
    if (auto slot = slot_.lock()) {
        slot->adWillDismissScreen();
    }
}

void ZADIntermission::didEnd() {
    // Stops hearing foreground returns before the end is announced; the destructor calls
    // announceEnd without this step.
    NSNotificationCenter::defaultCenter()->removeObserver(self<NSObject>());
    announceEnd();
}

void ZADIntermission::announceEnd() {
    auto slot = slot_.lock();
    if (slot) {
        slot->setIntermissionUnderWay(false);
    }
    presentation_.end();
    if (slot) {
        slot->adDidDismissScreen();
        // A participant that joined while the end was told began the next round, which has
        // told the page that the ad is hidden.
        if (!presentation_.isUp()) {
            tellMRAIDVisibility(slot, slot->monitoredViewVisible());
        }
    }
}

void ZADIntermission::applicationWillEnterForegroundWithNotification() {
    // Only participants that ask to go are queued. Each step checks again when it runs, because
    // the participant may have left or gone away in the meantime.
    for (const auto& reference : activeParticipants_) {
        auto object = reference->weakObject();
        auto participant = std::dynamic_pointer_cast<ZADIntermitting>(object);
        if (!participant || !participant->shouldDismissOnApplicationEnteringForeground()) {
            continue;
        }
        deactivationQueue_.push_back(
            [weakSelf = weakSelf<ZADIntermission>(), weakObject = std::weak_ptr(object)] {
                auto self = weakSelf.lock();
                auto object = weakObject.lock();
                if (!self || !object ||
                    !ZADWeakReference::setContainsObject(self->activeParticipants_, object)) {
                    return;
                }
                std::dynamic_pointer_cast<ZADIntermitting>(object)->relinquishScreenWithCompletion(
                    nullptr);
            });
    }
    // Starts the queue unless it is paused or a step is already scheduled.
    runNextDeactivation();
}

void ZADIntermission::resumeDeactivationQueue() {
    deactivationSuspended_ = false;
    runNextDeactivation();
}

void ZADIntermission::runNextDeactivation() {
    // Only one step is scheduled at a time, and a paused queue schedules nothing.
    if (deactivationSuspended_ || deactivationScheduled_ || deactivationQueue_.empty()) {
        return;
    }
    deactivationScheduled_ = true;
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADIntermission>(), [](ZADIntermission& self) {
                       // Cleared first so that the call at the end of this step can schedule the
                       // next one.
                       self.deactivationScheduled_ = false;
                       // The queue may have been paused after this step was scheduled; the step
                       // then stays queued until the queue resumes.
                       if (self.deactivationSuspended_ || self.deactivationQueue_.empty()) {
                           return;
                       }
                       auto step = std::move(self.deactivationQueue_.front());
                       self.deactivationQueue_.pop_front();
                       // The step usually starts a participant leaving, which pauses the queue;
                       // the next call then returns at once, and resuming continues the queue
                       // later.
                       step();
                       self.runNextDeactivation();
                   }));
}
