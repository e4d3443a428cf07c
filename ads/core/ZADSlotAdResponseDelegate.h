// May veto or take over a fetched response before the slot renders it: NO without an
// error means the delegate has taken the ad; an error fails the load with it. Main thread.
#pragma once

#include <memory>

class NSError;
class ZADAd;
class ZADSlotControl;

class ZADSlotAdResponseDelegate {
public:
    virtual ~ZADSlotAdResponseDelegate() = default;
    virtual bool slotShouldProcessAdResponseError(ZADSlotControl& slot,
                                                  const std::shared_ptr<ZADAd>& ad,
                                                  std::shared_ptr<NSError>& error) = 0;
    // The same question for a mediation answer. An owner that mediates makes itself the
    // answer's mediation delegate; one that does not leaves it without, and the slot then
    // refuses the answer.
    virtual bool slotShouldProcessMediatedAdResponseError(ZADSlotControl&,
                                                          const std::shared_ptr<ZADAd>&,
                                                          std::shared_ptr<NSError>&) {
        return true;
    }
};
