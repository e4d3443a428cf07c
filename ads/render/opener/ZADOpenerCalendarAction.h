// An opener's action that proposes a rich-media ad's calendar event in the event editor:
// its title from "description", its notes from "summary", its place from "location", its
// times from "start" and "end". Without calendar access the page hears
// "onCalendarEventCanceled". The click counts once the platform took the editor; the
// editor's end takes it down at once. Main thread.
#pragma once

#include "ads/render/opener/ZADOpenerAction.h"
#include "ads/render/zmsg/ZADNotification.h"
#include "platform/eventkit/EKEventEditViewDelegate.h"

#include <memory>

class EKEventEditViewController;

class ZADOpenerCalendarAction : public ZADOpenerAction, public EKEventEditViewDelegate {
    NS_OBJECT(ZADOpenerCalendarAction)
public:
    static std::shared_ptr<ZADOpenerCalendarAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerCalendarAction>(std::move(context));
    }

    void openWithDictionary(const ZADNotification::Parameters& dictionary);

    void eventEditViewControllerDidCompleteWithAction(EKEventEditViewController& controller,
                                                      EKEventEditViewAction action) override;

private:
    using ZADOpenerAction::ZADOpenerAction;
    void presentEventEditor(const std::shared_ptr<EKEventEditViewController>& editor);
};
