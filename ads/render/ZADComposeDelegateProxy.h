// What the mail and the message composer's delegate proxies share. A composer holds its
// delegate weakly, so the proxy holds itself while a composer is attached to it; with a
// delegate of its own it leaves the composer's end to that delegate, without one it takes
// the composer down itself and lets go. Main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>

class ComposeSheetViewController;

class ZADComposeDelegateProxy : public NSObject {
    NS_OBJECT(ZADComposeDelegateProxy)
public:
    // Detaches the composer and forgets the delegate; the proxy is then let go of unless
    // someone else holds it.
    virtual void stopProxying();

protected:
    ZADComposeDelegateProxy() = default;

    std::shared_ptr<ComposeSheetViewController> sheet() const { return sheet_; }
    // Another composer (or none): the current one is no longer told to call this proxy,
    // and the proxy holds itself only while it has one.
    void setSheet(std::shared_ptr<ComposeSheetViewController> sheet);
    // On a later turn of the main queue: the screen that presented the composer takes it
    // down, animated, and then the proxy stops proxying.
    void dismissSheetThenStopProxying();

    // Makes this proxy the composer's delegate, or clears it.
    virtual void attach(ComposeSheetViewController& sheet) = 0;
    virtual void detach(ComposeSheetViewController& sheet) = 0;
    virtual void forgetDelegate() = 0;

private:
    std::shared_ptr<ComposeSheetViewController> sheet_;
    std::shared_ptr<ZADComposeDelegateProxy> strongSelf_;
};
