// A small view that shows its views one at a time and keeps rotating through them: every
// animation + presentation seconds (never less than a floor, whatever the server set) the
// next one is pushed in from the top (a layer transition under "PushNewView"). With fewer
// than two views it stays still. A change of the list or of either duration restarts the
// rotation's clock: a generation counter makes every step scheduled before the change do
// nothing, so exactly one step stays pending.
// After each step its step handler hears which view it pushed in.
// Main thread; a scheduled step holds the view weakly, so a view let go ends its rotation.
#pragma once

#include "platform/uikit/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZADPushTransitionView : public UIView {
    NS_OBJECT(ZADPushTransitionView)
public:
    static constexpr double kDefaultPresentationDuration = 4.0;
    static constexpr double kDefaultAnimationDuration = 1.0;
    static constexpr const char* kPushAnimationKey = "PushNewView";
    // The shortest time between two steps, whatever durations were set.
    static constexpr double kMinimumStepPeriod = 0.25;

    static std::shared_ptr<ZADPushTransitionView> initWithFrame(const CGRect& frame);
    static std::shared_ptr<ZADPushTransitionView> alloc() { return initWithFrame(CGRectZero); }

    const std::vector<std::shared_ptr<UIView>>& views() const { return views_; }
    // The first view shows at once; the index of the last step stays where it was, so the
    // next step shows the view after it in the new list.
    void setViews(std::vector<std::shared_ptr<UIView>> views);
    double presentationDuration() const { return presentationDuration_; }
    void setPresentationDuration(double seconds);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds);

    // Called after each step with the index of the view pushed in.
    void setStepHandler(std::function<void(size_t index)> handler) {
        stepHandler_ = std::move(handler);
    }

    const std::shared_ptr<UIView>& currentView() const { return currentView_; }
    // The old view leaves, the new one is centred in the clipping view.
    void setCurrentView(const std::shared_ptr<UIView>& view);
    size_t currentViewIndex() const { return currentViewIndex_; }
    int64_t animationGroupIdentifier() const { return animationGroupIdentifier_; }
    const std::shared_ptr<UIView>& clippingView() const { return clippingView_; }

protected:
    ZADPushTransitionView() = default;

private:
    void commonInit();
    // Schedules the next step, when there is something to rotate.
    void dispatchAnimation();
    // Shows the next view with the push transition and schedules the step after it.
    void animate();

    std::vector<std::shared_ptr<UIView>> views_;
    std::shared_ptr<UIView> clippingView_;
    std::shared_ptr<UIView> currentView_;
    size_t currentViewIndex_ = 0;
    double presentationDuration_ = kDefaultPresentationDuration;
    double animationDuration_ = kDefaultAnimationDuration;
    int64_t animationGroupIdentifier_ = 0;
    std::function<void(size_t)> stepHandler_;
};
