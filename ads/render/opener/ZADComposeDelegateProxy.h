// What the mail and the message composer's delegate proxies share. A composer holds its
// delegate weakly, so the composer keeps the proxy attached to it (as an object associated
// with it) and the proxy knows the composer only weakly: the proxy lives as long as its
// composer, also when the composer goes with the screen under it without having finished.
// With a delegate of its own the proxy leaves the composer's end to that delegate, without
// one it takes the composer down itself and lets go. Main thread.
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

    std::shared_ptr<ComposeSheetViewController> sheet() const { return sheet_.lock(); }
    // Another composer (or none): the current one is no longer told to call this proxy,
    // nor keeps it.
    void setSheet(std::shared_ptr<ComposeSheetViewController> sheet);
    // On a later turn of the main queue: the screen that presented the composer takes it
    // down, animated, and then the proxy stops proxying.
    void dismissSheetThenStopProxying();

    // Makes this proxy the composer's delegate, or clears it.
    virtual void attach(ComposeSheetViewController& sheet) = 0;
    virtual void detach(ComposeSheetViewController& sheet) = 0;
    virtual void forgetDelegate() = 0;

private:
    std::weak_ptr<ComposeSheetViewController> sheet_;
};
