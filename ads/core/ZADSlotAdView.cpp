#include "ads/core/ZADSlotAdView.h"

namespace {

// Set once by the rendering layer's registration, before any slot is made.
ZADSlotAdView::Factory& factory() {
    static ZADSlotAdView::Factory made;
    return made;
}

} // namespace

ZADSlotAdView::Made ZADSlotAdView::makeForSlot(const CGRect& frame,
                                               const std::shared_ptr<ZADSlot>& slot) {
    return factory() ? factory()(frame, slot) : Made{};
}

void ZADSlotAdView::setFactory(Factory newFactory) {
    factory() = std::move(newFactory);
}
