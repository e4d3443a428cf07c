// The parameters of an HTTP header field's value, read by libsoup: a comma-separated list
// ("public, max-age=60") or a semicolon-separated one ("attachment; filename=\"a.mp4\"").
// Names match without regard to case, quoted values are unquoted, and an encoded value
// ("filename*=UTF-8''na%C3%AFve.mp4") is decoded and stands for its plain name, ahead of it.
#pragma once

#include "platform/foundation/NSHTTPHeaderFields.h"

#include <map>
#include <optional>
#include <string>

class HTTPHeaderParameters {
public:
    enum class Separator { Comma, Semicolon };

    HTTPHeaderParameters(const std::string& value, Separator separator);

    // Whether the parameter is there, with a value or without.
    bool contains(const std::string& name) const { return parameters_.count(name) > 0; }
    // The parameter's value; nothing when it is missing or has none.
    std::optional<std::string> value(const std::string& name) const;

private:
    std::map<std::string, std::optional<std::string>, NSHTTPHeaderNameLess> parameters_;
};
