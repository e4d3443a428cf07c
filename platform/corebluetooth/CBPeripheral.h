// A low-energy device connected to this machine, as the central manager lists it.
#pragma once

#include "platform/base/NSObject.h"

#include <optional>
#include <string>

class CBPeripheral : public NSObject {
    NS_OBJECT(CBPeripheral)
public:
    const std::optional<std::string>& name() const { return name_; }

private:
    CBPeripheral() = default;

    std::optional<std::string> name_;
};
