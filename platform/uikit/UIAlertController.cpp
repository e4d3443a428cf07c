/*
 * Holds an alert's title, message and actions, builds its view from them and turns a tap on a
 * button title into one run of that action's handler. loadView gives AlertPanelView the titles and
 * the first cancel-style index, and the panel's button handler calls tapActionWithTitle. That
 * marks the alert answered and runs the handler once, when the dismissal completes or, if the
 * application terminates first, from the termination observer.
 */
#include "platform/uikit/UIAlertController.h"

#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/AlertPanelView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

UIAlertController::UIAlertController() {
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitleMessagePreferredStyle(
    std::string title, std::string message, UIAlertControllerStyle style) {
    auto alert = make<UIAlertController>();
    alert->setTitle(std::move(title));
    alert->message_ = std::move(message);
    alert->style_ = style;
    return alert;
}

void UIAlertController::addAction(const std::shared_ptr<UIAlertAction>& action) {
    // A null action is dropped, so every stored action can be dereferenced.
    if (action) {
        actions_.push_back(action);
    }
}

void UIAlertController::loadView() {
    std::vector<std::string> buttons;
    std::optional<size_t> cancel;
    for (const auto& action : actions_) {
        // Only the first cancel-style action counts: with OK, Cancel, Close, the last two cancel
        // style, the index is 1.
        if (!cancel && action->style() == UIAlertActionStyle::Cancel) {
            cancel = buttons.size();
        }
        buttons.push_back(action->title());
    }
    auto panel =
        AlertPanelView::initWithScreen(UIScreen::mainScreen()->bounds(), title(), message_, buttons,
                                       style_ == UIAlertControllerStyle::ActionSheet, cancel);
    std::weak_ptr<UIAlertController> weak = self<UIAlertController>();
    // Buttons report only their title, so among actions sharing a title the first enabled one
    // runs.
    panel->setButtonHandler([weak](const std::string& title) {
        if (auto alert = weak.lock()) {
            alert->tapActionWithTitle(title);
        }
    });
    setView(panel);
}

void UIAlertController::viewDidAppear(bool) {
    EventLog::record("alert", AlertPanelView::logText(title(), message_, [this] {
                         std::vector<std::string> titles;
                         for (const auto& action : actions_) {
                             titles.push_back(action->title());
                         }
                         return titles;
                     }()));
}

bool UIAlertController::tapActionWithTitle(const std::string& title) {
    if (answered_) {
        return false;
    }
    for (const auto& action : actions_) {
        // A disabled match is skipped and the search goes on; with no enabled match nothing is
        // recorded and the alert stays unanswered.
        if (action->title() == title && action->isEnabled()) {
            answered_ = true;
            EventLog::record("alert-button", title);
            tapped_ = action;
            std::weak_ptr<UIAlertController> weak = self<UIAlertController>();
            terminationObserver_ =
                NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                    UIApplicationWillTerminateNotification, nullptr, nullptr, [weak](const auto&) {
                        if (auto alert = weak.lock()) {
                            alert->runTappedAction();
                        }
                    });
            dismissViewControllerAnimatedCompletion(
                true, [alert = self<UIAlertController>()] { alert->runTappedAction(); });
            return true;
        }
    }
    return false;
}

void UIAlertController::runTappedAction() {
    // Both fields are taken by exchange, so whichever of the dismissal and the termination comes
    // first runs the handler and the other finds nothing; the observer is removed either way.
    if (auto observer = std::exchange(terminationObserver_, nullptr)) {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
    }
    const auto action = std::exchange(tapped_, nullptr);
    if (action && action->handler()) {
        action->handler()(action);
    }
}
