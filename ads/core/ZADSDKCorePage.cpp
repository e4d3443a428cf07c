#include "ads/core/ZADSDKCorePage.h"

namespace {

// Set once by the rendering layer's registration, before any page is made.
ZADSDKCorePage::Factory& factory() {
    static ZADSDKCorePage::Factory made;
    return made;
}

} // namespace

std::shared_ptr<ZADSDKCorePage> ZADSDKCorePage::makePage() {
    return factory() ? factory()() : nullptr;
}

void ZADSDKCorePage::setFactory(Factory newFactory) {
    factory() = std::move(newFactory);
}
