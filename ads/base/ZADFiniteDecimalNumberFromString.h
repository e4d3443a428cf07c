// A number an ad page sends as text, read only when it is a plain finite decimal: "12",
// "-0.5", "1e3", white space around allowed. Nothing for anything else, infinities,
// not-a-number and hexadecimal numbers included (strtod alone would read those).
#pragma once

#include <optional>
#include <string>

std::optional<double> ZADFiniteDecimalNumberFromString(const std::string& text);
