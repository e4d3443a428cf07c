// Our store's lookup and search service for the app's store-side screens (the more-apps
// list, the house banner, the rating prompt), read once from a folder: "catalog.json"
// names one maker (the artist), its made-up apps and the app's own in-app products, and
// "icons/" holds their pictures.
// The records are written as the store writes them; "{base}" in a text stands for the
// server's own address, so the icons are fetched from this server.
#pragma once

#include "platform/foundation/ErrorOr.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

class StoreCatalog {
public:
    static constexpr const char* kCatalogName = "catalog.json";
    // Where the icons are served.
    static constexpr const char* kIconsPath = "/store/icons/";

    static ErrorOr<StoreCatalog> load(const std::filesystem::path& folder);

    // The answer to "lookup": "id" (comma-separated store identifiers; the artist's gives
    // the artist and then its apps) or "bundleId" (comma-separated); an empty result list
    // for anything else.
    std::string lookup(const std::string& ids, const std::string& bundleIds,
                       const std::string& baseURL) const;
    // The answer to "search": the apps whose name holds the term, in any case.
    std::string search(const std::string& term, const std::string& baseURL) const;
    // The answer to the in-app products request: {"products": [...]}, the catalog's
    // "inAppProducts" records whose "productIdentifier" is among "ids" (comma-separated).
    std::string inAppProducts(const std::string& ids) const;
    // The icon file's bytes, if the catalog has one of that name.
    const std::string* icon(const std::string& name) const;

private:
    std::string answer(const nlohmann::json& results, const std::string& baseURL) const;

    nlohmann::json artist_;
    nlohmann::json apps_;
    nlohmann::json inAppProducts_;
    std::map<std::string, std::string> icons_;
};
