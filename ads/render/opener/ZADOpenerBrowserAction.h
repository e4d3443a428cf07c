// An opener's action that shows a web page in the in-app browser, over the ad's screen or
// the top-most one; the click counts once the platform took the browser. Main thread.
#pragma once

#include "ads/render/opener/ZADOpenerAction.h"

#include <memory>

class NSURL;

class ZADOpenerBrowserAction : public ZADOpenerAction {
    NS_OBJECT(ZADOpenerBrowserAction)
public:
    static std::shared_ptr<ZADOpenerBrowserAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerBrowserAction>(std::move(context));
    }

    void openURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                      unsigned supportedOrientations);

private:
    using ZADOpenerAction::ZADOpenerAction;
};
