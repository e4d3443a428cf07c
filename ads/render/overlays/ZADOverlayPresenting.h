// What puts a full-screen ad screen up and takes it down: the modal presenter by default,
// the transparent overlay presenter for see-through creatives. The screen owns its
// presenter; the presenter knows the screen weakly, and is ready while the screen lives.
#pragma once

#include <functional>
#include <memory>

class UIViewController;
class ZADViewController;

class ZADOverlayPresenting {
public:
    virtual ~ZADOverlayPresenting() = default;

    std::shared_ptr<ZADViewController> presentedViewController() const {
        return presentedViewController_.lock();
    }
    void setPresentedViewController(std::weak_ptr<ZADViewController> controller) {
        presentedViewController_ = std::move(controller);
    }
    virtual bool isReadyToPresent() const { return presentedViewController() != nullptr; }
    // Where screens shown over the ad (sheets, composers) are presented from.
    virtual std::shared_ptr<UIViewController> presentationViewController() = 0;
    // Puts the screen up and calls the completion once it is up. False when the screen
    // cannot go up from there (the presenting screen is not on show): nothing is shown and
    // the completion never runs.
    virtual bool presentFromViewControllerCompletion(const std::shared_ptr<UIViewController>& from,
                                                     std::function<void()> completion) = 0;
    // Takes the screen down; the completion runs once it is down (at once when it was not up).
    virtual void dismissWithCompletionHandler(std::function<void()> completion) = 0;
    // The screen's orientation wishes changed: apply them.
    virtual void setNeedsUpdateOrientation() = 0;

private:
    std::weak_ptr<ZADViewController> presentedViewController_;
};
