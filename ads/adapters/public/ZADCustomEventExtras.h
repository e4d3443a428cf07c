// The extras an application attaches to its ad request for its custom events: one
// dictionary per custom-event label. A custom event receives the extras of the label the
// mediation configuration gives it, and only those.
#pragma once

#include "ads/core/public/ZADAdNetworkExtras.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>

class ZADCustomEventExtras : public ZADAdNetworkExtras {
    NS_OBJECT(ZADCustomEventExtras)
public:
    static std::shared_ptr<ZADCustomEventExtras> init() { return make<ZADCustomEventExtras>(); }
    static std::shared_ptr<ZADCustomEventExtras> alloc() { return init(); }

    // Stores the extras under the label (replacing what it had); without a label nothing is
    // stored and the public log says so.
    void setExtrasForLabel(PlistValue::Dictionary extras, const std::optional<std::string>& label);
    std::optional<PlistValue::Dictionary> extrasForLabel(const std::string& label) const;
    void removeAllExtras() { extras_.clear(); }
    // Label to extras dictionary.
    const PlistValue::Dictionary& allExtras() const { return extras_; }

    std::shared_ptr<ZADAdNetworkExtras> copy() const override;

private:
    ZADCustomEventExtras() = default;

    PlistValue::Dictionary extras_;
};
