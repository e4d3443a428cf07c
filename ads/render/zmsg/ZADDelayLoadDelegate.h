// What the page-load delay's handler tells its delegate: the page's count of delays moved,
// or the page gave up its delayed load. Main thread.
#pragma once

#include <cstdint>

class ZADZMSGHandler;

class ZADDelayLoadDelegate {
public:
    virtual ~ZADDelayLoadDelegate() = default;

    virtual void loadHandlerDidChangeDelayFromTo(ZADZMSGHandler& handler, int64_t oldDelay,
                                                 int64_t newDelay) = 0;
    virtual void loadHandlerDidCancel(ZADZMSGHandler& handler) = 0;
};
