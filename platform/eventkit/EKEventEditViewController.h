// The screen that proposes a new calendar event: a bar ("Cancel", "New Event", "Add") over
// the event's fields, one under the other (title, location, start, end, notes). "Add"
// saves the event into its store and tells the delegate it was saved; "Cancel" tells it it
// was cancelled. A store that refuses the event (no access, dates the wrong way round)
// keeps the screen up with an alert saying why. An event without times is shown, and
// added, from the next full hour for an hour, as the platform's editor proposes. Without
// a delegate the screen takes itself down. Main thread.
#pragma once

#include "platform/eventkit/EKEventEditViewDelegate.h"
#include "platform/uikit/UINavigationBarDelegate.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class EKEvent;
class EKEventStore;
class UINavigationBar;

class EKEventEditViewController : public UIViewController, public UINavigationBarDelegate {
    NS_OBJECT(EKEventEditViewController)
public:
    static constexpr const char* kTitle = "New Event";
    static constexpr double kFieldHeight = 44;

    static std::shared_ptr<EKEventEditViewController> init() {
        return make<EKEventEditViewController>();
    }
    static std::shared_ptr<EKEventEditViewController> alloc() { return init(); }

    const std::shared_ptr<EKEventStore>& eventStore() const { return eventStore_; }
    void setEventStore(std::shared_ptr<EKEventStore> store) { eventStore_ = std::move(store); }
    const std::shared_ptr<EKEvent>& event() const { return event_; }
    void setEvent(std::shared_ptr<EKEvent> event);
    std::shared_ptr<EKEventEditViewDelegate> editViewDelegate() const {
        return editViewDelegate_.lock();
    }
    // Not retained.
    void setEditViewDelegate(std::weak_ptr<EKEventEditViewDelegate> delegate) {
        editViewDelegate_ = std::move(delegate);
    }

    // The fields as the screen shows them (name, value), in order.
    std::vector<std::pair<std::string, std::string>> fields() const;

    void cancel();
    void add();

    void loadView() override;
    UIBarPosition positionForBar(const UIView&) override { return UIBarPosition::TopAttached; }

protected:
    EKEventEditViewController() = default;

private:
    void complete(EKEventEditViewAction action);

    std::shared_ptr<EKEventStore> eventStore_;
    std::shared_ptr<EKEvent> event_;
    std::weak_ptr<EKEventEditViewDelegate> editViewDelegate_;
    std::shared_ptr<UINavigationBar> bar_;
};
