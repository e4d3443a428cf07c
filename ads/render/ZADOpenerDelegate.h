// What an opener tells whoever watches it, once a click has been acted on: the user left
// the application, or something opened inside it. Both optional.
#pragma once

class ZADOpener;

class ZADOpenerDelegate {
public:
    virtual ~ZADOpenerDelegate() = default;
    virtual void didLeaveApplication(ZADOpener& opener) {}
    virtual void didOpenInApplication(ZADOpener& opener) {}
};
