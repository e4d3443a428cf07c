// The hidden root view controller the placement controller gives its banner and native
// express views: they need one to present from, and it is never put on screen.
#pragma once

#include "platform/uikit/UIViewController.h"

class CVAdvertiseViewController : public UIViewController {
    NS_OBJECT(CVAdvertiseViewController)
public:
    static std::shared_ptr<CVAdvertiseViewController> init() {
        return make<CVAdvertiseViewController>();
    }

protected:
    CVAdvertiseViewController() = default;
};
