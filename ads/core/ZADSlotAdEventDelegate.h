// Told of what a slot's ad does on screen beyond loading: a full-screen screen coming and
// going (or, for a network's, failing to come), and the user leaving the application by a
// click. Every method is optional.
// Main thread.
#pragma once

class ZADSlotControl;

class ZADSlotAdEventDelegate {
public:
    virtual ~ZADSlotAdEventDelegate() = default;
    virtual void slotWillPresentScreen(ZADSlotControl& slot) {}
    virtual void slotDidFailToPresentScreen(ZADSlotControl& slot) {}
    virtual void slotWillDismissScreen(ZADSlotControl& slot) {}
    virtual void slotDidDismissScreen(ZADSlotControl& slot) {}
    virtual void slotWillLeaveApplication(ZADSlotControl& slot) {}
};
