#include "ads/base/ZADFiniteDecimalNumberFromString.h"

#include <glib.h>

#include <cmath>

std::optional<double> ZADFiniteDecimalNumberFromString(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && g_ascii_isspace(text[begin])) {
        ++begin;
    }
    while (end > begin && g_ascii_isspace(text[end - 1])) {
        --end;
    }
    const std::string number = text.substr(begin, end - begin);
    bool hasDigit = false;
    for (char c : number) {
        if (g_ascii_isdigit(c)) {
            hasDigit = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    if (!hasDigit) {
        return std::nullopt;
    }
    char* parsedEnd = nullptr;
    const double value = g_ascii_strtod(number.c_str(), &parsedEnd);
    if (parsedEnd != number.c_str() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
