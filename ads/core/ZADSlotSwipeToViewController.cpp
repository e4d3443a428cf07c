#include "ads/core/ZADSlotSwipeToViewController.h"

namespace {

// Set once by the rendering layer's registration, before any slot is made.
ZADSlotSwipeToViewController::Factory& swipeFactory() {
    static ZADSlotSwipeToViewController::Factory made;
    return made;
}

} // namespace

std::shared_ptr<ZADSlotSwipeToViewController>
ZADSlotSwipeToViewController::makeForSlot(const std::shared_ptr<ZADSlot>& slot) {
    return swipeFactory() ? swipeFactory()(slot) : nullptr;
}

void ZADSlotSwipeToViewController::setFactory(Factory factory) {
    swipeFactory() = std::move(factory);
}
