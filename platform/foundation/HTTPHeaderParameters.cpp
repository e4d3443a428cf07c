/*
 * Parses the value once with libsoup and copies its table into a map that matches names without
 * regard to case.
 */
#include "platform/foundation/HTTPHeaderParameters.h"

#include <libsoup/soup.h>

HTTPHeaderParameters::HTTPHeaderParameters(const std::string& value, Separator separator) {
    GHashTable* parsed = separator == Separator::Comma
                             ? soup_header_parse_param_list(value.c_str())
                             : soup_header_parse_semi_param_list(value.c_str());
    GHashTableIter at;
    gpointer name = nullptr;
    gpointer text = nullptr;
    g_hash_table_iter_init(&at, parsed);
    // A parameter without a value ("public") comes back as null and is kept as nullopt, so
    // contains() still finds it.
    while (g_hash_table_iter_next(&at, &name, &text)) {
        parameters_.emplace(static_cast<const char*>(name),
                            text ? std::optional<std::string>(static_cast<const char*>(text))
                                 : std::nullopt);
    }
    // The map holds its own strings, so libsoup's table is freed here.
    soup_header_free_param_list(parsed);
}

std::optional<std::string> HTTPHeaderParameters::value(const std::string& name) const {
    const auto found = parameters_.find(name);
    return found == parameters_.end() ? std::nullopt : found->second;
}
