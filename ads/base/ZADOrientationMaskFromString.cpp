/*
 * Exact, case-sensitive match on three words; "Any" or empty text gives 0.
 */
#include "ads/base/ZADOrientationMaskFromString.h"

uint64_t ZADOrientationMaskFromString(std::string_view text) {
    if (text == "any") {
        return 30;
    }
    if (text == "portrait") {
        return 6;
    }
    if (text == "landscape") {
        return 24;
    }
    return 0;
}
