/*
 * Turns a rich-media ad's calendar parameters into an event and shows it in the platform's event
 * editor, asking for calendar access first when that was never decided. An overlay proxy around
 * the editor keeps this action, the editor's delegate, alive; presentEventEditor presents through
 * that proxy and notes the question, and the delegate callback takes the editor down. The page
 * hears of a cancel only when access is, or becomes, refused.
 */
#include "ads/render/opener/ZADOpenerCalendarAction.h"

#include "ads/base/ZADRunOnMainThread.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/mraid/ZADMRAIDCalendarProperties.h"
#include "ads/render/overlays/ZADOverlayProxy.h"
#include "platform/eventkit/EKEvent.h"
#include "platform/eventkit/EKEventEditViewController.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/uikit/UIViewController.h"

void ZADOpenerCalendarAction::openWithDictionary(const ZADNotification::Parameters& dictionary) {
    auto editor = EKEventEditViewController::init();
    auto store = EKEventStore::init();
    auto properties = ZADMRAIDCalendarProperties::initWithDictionary(dictionary);
    auto event = EKEvent::eventWithEventStore(store);
    // Missing text fields become empty strings; the times are set as the properties give them.
    event->setTitle(properties->eventDescription().value_or(""));
    event->setNotes(properties->summary().value_or(""));
    event->setLocation(properties->location().value_or(""));
    event->setStartDate(properties->startTime());
    event->setEndDate(properties->endTime());
    auto proxy = ZADOverlayProxy::initWithViewController(editor);
    proxy->setSlot(context().weakSlot());
    // The editor's screen keeps this action, its delegate, while it is up.
    proxy->setOpeningAction(self<ZADOpenerCalendarAction>());
    editor->setEditViewDelegate(
        std::static_pointer_cast<EKEventEditViewDelegate>(self<ZADOpenerCalendarAction>()));
    editor->setEvent(event);
    editor->setEventStore(store);
    // Held weakly: a cancel after the ad view is gone reaches no page.
    const auto canceled = [weakAdView = std::weak_ptr<ZADAdView>(context().adView())] {
        if (auto adView = weakAdView.lock()) {
            adView->postJSNotificationUserInfo("onCalendarEventCanceled", std::nullopt);
        }
    };
    switch (EKEventStore::authorizationStatusForEntityType(EKEntityType::Event)) {
    case EKAuthorizationStatus::NotDetermined:
        // Pending while the user answers the permission, so no ad puts up another question over
        // it.
        context().noteQuestionPending(editor);
        store->requestAccessToEntityTypeCompletion(
            EKEntityType::Event, [weak = weakSelf<ZADOpenerCalendarAction>(), editor, store,
                                  canceled](bool granted, const std::shared_ptr<NSError>&) {
                // The answer is handled on the main thread, where this action and its context
                // live.
                ZADRunOnMainThread([weak, editor, store, canceled, granted] {
                    // The action is held weakly: if it is gone, a grant shows nothing.
                    auto self = weak.lock();
                    if (!granted) {
                        if (self) {
                            self->context().noteQuestionGivenUp(*editor);
                        }
                        canceled();
                        return;
                    }
                    store->reset();
                    if (self) {
                        self->presentEventEditor(editor);
                    }
                });
            });
        break;
    case EKAuthorizationStatus::Authorized:
        presentEventEditor(editor);
        break;
    // Access refused for good: no editor is shown and no question is noted; the page only hears of
    // the cancel.
    case EKAuthorizationStatus::Restricted:
    case EKAuthorizationStatus::Denied:
        canceled();
        break;
    }
}

void ZADOpenerCalendarAction::presentEventEditor(
    const std::shared_ptr<EKEventEditViewController>& editor) {
    // The proxy made in openWithDictionary; without it, or without a screen to present from, the
    // editor is given up so it holds no other question off.
    auto proxy = ZADOverlayProxy::overlayProxyForViewController(editor);
    auto from = context().presentingViewController();
    if (!proxy || !from) {
        context().noteQuestionGivenUp(*editor);
        return;
    }
    proxy->presentFromViewControllerCompletion(from, nullptr);
    // An editor the platform refused never showed: no click.
    if (editor->presentingViewController()) {
        context().noteQuestionShown(editor);
        context().didOpenInApp();
    } else {
        context().noteQuestionGivenUp(*editor);
        // The proxy no longer keeps this action alive for an editor that never came up.
        proxy->setOpeningAction(nullptr);
    }
}

void ZADOpenerCalendarAction::eventEditViewControllerDidCompleteWithAction(
    EKEventEditViewController& controller, EKEventEditViewAction) {
    // Whatever the user chose, the editor is taken down: through its proxy when it has one, else
    // by the screen presenting it.
    auto editor = controller.self<UIViewController>();
    if (auto proxy = ZADOverlayProxy::overlayProxyForViewController(editor)) {
        proxy->relinquishScreenWithCompletion(nullptr);
    } else if (auto presenting = editor->presentingViewController()) {
        presenting->dismissViewControllerAnimatedCompletion(true, nullptr);
    }
}
