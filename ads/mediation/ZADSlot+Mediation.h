// The slot's side of mediation: reading a mediation answer into its configuration, checking
// that it fits what the slot asked for, and handing it to the slot's manager, with the
// configuration's refresh interval for a banner. Main thread.
#pragma once

#include <memory>

class ZADAd;
class ZADAdType;
class ZADMAdManager;
class ZADMConfig;
class ZADSlotMediationEvents;

namespace ZADSlotMediation {

// The answer's body is decoded and parsed; a body that is not a JSON object, or a
// configuration the parser rejects, fails the load with the parser's error.
void processMediationAdResponse(ZADSlotMediationEvents& slot, const std::shared_ptr<ZADAd>& ad,
                                ZADMAdManager& manager);
// Mediates when the configuration fits; else the slot waits for its next reload.
void requestAdWithTypeMediationConfig(ZADSlotMediationEvents& slot, ZADMAdManager& manager,
                                      const std::shared_ptr<ZADAdType>& adType,
                                      const std::shared_ptr<ZADMConfig>& config);
// False after failing the load (codes 0, 7 and 10) when the type and the configuration do
// not fit.
bool hasConsistentMediationConfigForAdType(ZADSlotMediationEvents& slot,
                                           const std::shared_ptr<ZADAdType>& adType,
                                           const std::shared_ptr<ZADMConfig>& config);

} // namespace ZADSlotMediation
