// What a slot asks of its mediation manager, which the mediation layer (above the core)
// implements: the slot's owner makes the manager with the slot (ZADSlotParts), and the slot
// hands it every mediation answer. A slot without one fails a mediation answer as one no
// format can mediate. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

class UIViewController;
class ZADAd;
class ZADAdType;

class ZADMSlotDelegate {
public:
    virtual ~ZADMSlotDelegate() = default;

    // The slot has taken the answer as a mediation answer (its response delegate agreed and
    // a format mediates it): the configuration is read, checked and mediated, or the load
    // fails.
    virtual void processMediationAdResponse(const std::shared_ptr<ZADAd>& ad) = 0;
    // The winning network shows the new type when its adapter can resize (true).
    virtual bool changeAdTypeTo(const std::shared_ptr<ZADAdType>& adType) = 0;
    virtual void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIViewController>& root) = 0;
    // Stops the waterfall and lets go of the networks' adapters.
    virtual void cancel() = 0;
    // The class name of the winning network's adapter, if any.
    virtual std::optional<std::string> winningAdapterClassName() const = 0;
};
