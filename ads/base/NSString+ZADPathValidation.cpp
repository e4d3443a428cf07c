/*
 * Drops at most one final "/" from a URL text, and calls two texts equal when they match after
 * that, so "a//" still differs from "a".
 */
#include "ads/base/NSString+ZADPathValidation.h"

namespace ZADPathValidation {

std::string zad_stripTrailingSlash(const std::string& text) {
    if (!text.empty() && text.back() == '/') {
        return text.substr(0, text.size() - 1);
    }
    return text;
}

bool zad_isEquivalentToURLString(const std::string& text, const std::string& other) {
    return zad_stripTrailingSlash(text) == zad_stripTrailingSlash(other);
}

} // namespace ZADPathValidation
