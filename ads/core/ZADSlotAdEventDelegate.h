// Told of what a slot's ad does on screen beyond loading: a full-screen screen coming and
// going, and the user leaving the application by a click. Every method is optional.
// Main thread.
#pragma once

class ZADSlot;

class ZADSlotAdEventDelegate {
public:
    virtual ~ZADSlotAdEventDelegate() = default;
    virtual void slotWillPresentScreen(ZADSlot& slot) {}
    virtual void slotWillDismissScreen(ZADSlot& slot) {}
    virtual void slotDidDismissScreen(ZADSlot& slot) {}
    virtual void slotWillLeaveApplication(ZADSlot& slot) {}
};
