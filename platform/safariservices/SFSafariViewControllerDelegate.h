// What the in-app web page controller tells its delegate: its first load has ended, and the
// user closed it with "Done". Every method is optional: the empty body is a delegate that
// does not listen. Main thread.
#pragma once

class SFSafariViewController;

class SFSafariViewControllerDelegate {
public:
    virtual ~SFSafariViewControllerDelegate() = default;
    // Once, when the page first shown has loaded or failed to.
    virtual void safariViewControllerDidCompleteInitialLoad(SFSafariViewController& controller,
                                                            bool didLoadSuccessfully) {}
    // After "Done" has taken the controller off the screen.
    virtual void safariViewControllerDidFinish(SFSafariViewController& controller) {}
};
