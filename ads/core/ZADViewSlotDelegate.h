// A slot delegate that is itself a view (a banner view): it answers the slot's frame and
// bounds questions with its own frame and bounds. The view keeps its own frame() and
// bounds() for everyone else (it brings the view's into scope), so that only the slot asks
// through the delegate's. Main thread.
#pragma once

#include "ads/core/ZADSlotDelegate.h"

class UIView;

class ZADViewSlotDelegate : public ZADSlotDelegate {
public:
    std::optional<CGRect> frame() final;
    std::optional<CGRect> bounds() final;

protected:
    // The view that is the delegate.
    virtual const UIView& slotDelegateView() const = 0;
};
