// What an opener tells whoever watches it, once a click has been acted on: the user left
// the application, or something opened inside it. Both optional.
#pragma once

class ZADOpenerDelegate {
public:
    virtual ~ZADOpenerDelegate() = default;
    virtual void didLeaveApplication() {}
    virtual void didOpenInApplication() {}
};
