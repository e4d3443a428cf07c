/*
 * Each answer reads the delegate view's geometry at the moment of the call.
 */
#include "ads/core/ZADViewSlotDelegate.h"

#include "platform/uikit/UIView.h"

std::optional<CGRect> ZADViewSlotDelegate::frame() {
    return slotDelegateView().frame();
}

std::optional<CGRect> ZADViewSlotDelegate::bounds() {
    return slotDelegateView().bounds();
}
