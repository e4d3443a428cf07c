// What each kind of an opener's actions is built on: the context it shares with the opener
// and the other kinds. An action runs only for a click the opener's check let through.
// Main thread.
#pragma once

#include "ads/render/opener/ZADOpenerContext.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <utility>

class ZADOpenerAction : public NSObject {
    NS_OBJECT(ZADOpenerAction)
protected:
    explicit ZADOpenerAction(std::shared_ptr<ZADOpenerContext> context)
        : context_(std::move(context)) {}
    const ZADOpenerContext& context() const { return *context_; }
    ZADOpenerContext& context() { return *context_; }

private:
    std::shared_ptr<ZADOpenerContext> context_;
};
