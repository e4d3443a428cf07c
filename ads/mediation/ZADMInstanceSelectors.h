// What the instances of a registered class answer, as its class methods tell: the run-time
// tests on adapter classes look at a class without making an instance of it.
#pragma once

#include <string_view>

class ZADMInstanceSelectors {
public:
    virtual ~ZADMInstanceSelectors() = default;
    // `selector` in its keyword form ("getBannerWithSize:").
    virtual bool instancesRespondToSelector(std::string_view selector) const = 0;
};
