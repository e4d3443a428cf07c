#include "ads/core/ZADSlotAdView.h"

namespace {

// Set once by the rendering layer's registration, before any slot is made.
ZADSlotAdView::Factory& slotAdViewFactory() {
    static ZADSlotAdView::Factory made;
    return made;
}

} // namespace

ZADSlotAdView::Made ZADSlotAdView::makeForSlot(const CGRect& frame,
                                               const std::shared_ptr<ZADSlot>& slot) {
    return slotAdViewFactory() ? slotAdViewFactory()(frame, slot) : Made{};
}

void ZADSlotAdView::setFactory(Factory newFactory) {
    slotAdViewFactory() = std::move(newFactory);
}
