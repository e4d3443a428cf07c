// The engine's own ad request rebuilt from a mediation request, for the built-in adapters
// that load through the engine itself (the own network, the ad URL adapter): the
// application's targeting facts, the network's extras with the engine's mediation keys,
// and the adapters the response names. Main thread.
#pragma once

#include <memory>

class ZADMediationAdRequest;
class ZADRequest;

namespace ZADRequestMediationAdditions {

// A new request: test devices when in test mode, child-directed treatment, location (a
// precise position, else its description), gender, birthday, keywords and, for a request
// with internal facts, the request agent and a mediation depth one deeper than the served
// request's; then the extras and the adapter list below.
std::shared_ptr<ZADRequest>
requestWithMediationAdRequest(const ZADMediationAdRequest& mediationRequest);
// Registers on `request` a copy of the network's ZADExtras (a new one when there are none)
// whose parameters also carry "_requestUrl" (from "_mediationRequestUrl"), the credential
// "mad_hac", "gw" = "1", the entry's extras whose values are text and the inline ad as
// "_ad". The application's own extras object is left as it was. Nothing for no request.
void configureNetworkExtrasWithMediationAdRequest(ZADRequest& request,
                                                  const ZADMediationAdRequest* mediationRequest);
// With a current adapter name: the private mediation extras "man" (every entry's adapter
// names, or the current one alone when the response names none) and "mcan" (the current).
void addAdapterListWithMediationAdRequest(ZADRequest& request,
                                          const ZADMediationAdRequest& mediationRequest);

} // namespace ZADRequestMediationAdditions
