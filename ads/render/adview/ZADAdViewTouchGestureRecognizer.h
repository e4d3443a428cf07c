// The passive recogniser of every ad view: it never recognises (it fails when the touches
// end), so it never keeps a touch from the page; its being offered touches is how the ad
// view learns that the user touched the ad. It notes when the touches began, in the
// event clock's seconds (0 when none is under way).
//
// The click-signal component that the finished touch would be handed to does not exist in
// the engine yet: the touch goes nowhere.
#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

class ZADAdViewTouchGestureRecognizer : public UIGestureRecognizer {
    NS_OBJECT(ZADAdViewTouchGestureRecognizer)
public:
    static std::shared_ptr<ZADAdViewTouchGestureRecognizer> init() {
        return make<ZADAdViewTouchGestureRecognizer>();
    }

    double touchesBeganTimestamp() const { return touchesBeganTimestamp_; }

protected:
    ZADAdViewTouchGestureRecognizer() = default;

    void touchesBeganWithEvent(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, const UIEvent* event) override;

private:
    double touchesBeganTimestamp_ = 0;
};
