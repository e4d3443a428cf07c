// A screen of the application that stands upright only.
#pragma once

#include "platform/uikit/UIViewController.h"

#include <memory>

class PortraitScreen : public UIViewController {
public:
    static std::shared_ptr<PortraitScreen> init() { return make<PortraitScreen>(); }
    unsigned supportedInterfaceOrientations() const override { return 2; }
    PortraitScreen() = default;
};
