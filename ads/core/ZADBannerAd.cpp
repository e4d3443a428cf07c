/*
 * Reads a banner's refresh rate on top of the common ad fields.
 */
#include "ads/core/ZADBannerAd.h"

void ZADBannerAd::readDictionary(const PlistValue::Dictionary& dictionary) {
    ZADAd::readDictionary(dictionary);
    const auto rate = dictionary.find("refresh_rate");
    // Only an integer or real value sets the interval; any other type leaves it unchanged.
    if (rate != dictionary.end() && (rate->second.type() == PlistValue::Type::Integer ||
                                     rate->second.type() == PlistValue::Type::Real)) {
        setReloadInterval(rate->second.doubleValue());
    }
}
