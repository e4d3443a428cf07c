// What the event editor tells its delegate: the user is done, and how. The delegate takes
// the editor down.
#pragma once

class EKEventEditViewController;

enum class EKEventEditViewAction { Canceled = 0, Saved = 1, Deleted = 2 };

class EKEventEditViewDelegate {
public:
    virtual ~EKEventEditViewDelegate() = default;
    virtual void eventEditViewControllerDidCompleteWithAction(EKEventEditViewController& controller,
                                                              EKEventEditViewAction action) = 0;
};
