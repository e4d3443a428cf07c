#include "ads/core/ZADSDKCorePage.h"

namespace {

// Set once by the rendering layer's registration, before any page is made.
ZADSDKCorePage::Factory& corePageFactory() {
    static ZADSDKCorePage::Factory made;
    return made;
}

} // namespace

std::shared_ptr<ZADSDKCorePage> ZADSDKCorePage::makePage() {
    return corePageFactory() ? corePageFactory()() : nullptr;
}

void ZADSDKCorePage::setFactory(Factory newFactory) {
    corePageFactory() = std::move(newFactory);
}
