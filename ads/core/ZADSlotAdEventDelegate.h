// Told of what the user does with a slot's ad on screen: a full-screen view coming and
// going, and leaving the application. Every method is optional (an empty body). Main
// thread.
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
