/*
 * Escapes a query value by handing it to PercentEncoding with the query-value allowed set.
 */
#include "ads/base/NSString+ZADURLEncoding.h"

#include "platform/foundation/PercentEncoding.h"

namespace ZADURLEncoding {

std::string zad_stringByEscapingAsURLParameter(const std::string& text) {
    return PercentEncoding::escape(text, PercentEncoding::kQueryValueAllowed);
}

} // namespace ZADURLEncoding
