/*
 * Loads the store catalog folder once and answers lookup, search and in-app product requests from
 * it as JSON text. load parses catalog.json, keeps the artist, the apps and the optional products
 * as JSON, and reads every file under icons/ into memory by file name. It refuses a catalog whose
 * artwork URL points under the icons path at a file it did not read. The request methods filter
 * those records by comparing members as text through member. lookup and search hand their result
 * list to answer, which wraps it with a count and puts the caller's base URL wherever "{base}"
 * appears.
 */
#include "adserver/StoreCatalog.h"

#include "platform/foundation/NSString.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {
constexpr const char* kCatalogErrorDomain = "StoreCatalogErrorDomain";

// Empty pieces are dropped, so "1,,2," gives ["1", "2"] and an empty text gives no ids at all.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> pieces;
    std::stringstream stream(text);
    for (std::string piece; std::getline(stream, piece, ',');) {
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

// A missing key reads as empty text. A non-string value is compared by its JSON text, so a numeric
// artistId 42 matches the id "42"; a string is taken without the quotes dump would add.
std::string member(const nlohmann::json& record, const char* key) {
    auto found = record.find(key);
    if (found == record.end()) {
        return "";
    }
    return found->is_string() ? found->get<std::string>() : found->dump();
}
} // namespace

ErrorOr<StoreCatalog> StoreCatalog::load(const std::filesystem::path& folder) {
    const auto path = folder / kCatalogName;
    std::ifstream file(path);
    if (!file) {
        return makeError(kCatalogErrorDomain, 1, "cannot read " + path.string());
    }
    // Parsing without exceptions yields a discarded value on malformed JSON, which fails the
    // object test below and becomes an error instead of a throw.
    auto catalog = nlohmann::json::parse(file, nullptr, false);
    if (!catalog.is_object() || !catalog.contains("artist") || !catalog["artist"].is_object() ||
        !catalog.contains("apps") || !catalog["apps"].is_array()) {
        return makeError(kCatalogErrorDomain, 1,
                         path.string() + " is not a JSON object of an \"artist\" and its \"apps\"");
    }
    StoreCatalog loaded;
    loaded.artist_ = catalog["artist"];
    loaded.apps_ = catalog["apps"];
    if (catalog.contains("inAppProducts")) {
        if (!catalog["inAppProducts"].is_array()) {
            return makeError(kCatalogErrorDomain, 1,
                             path.string() + ": \"inAppProducts\" is not a list of products");
        }
        loaded.inAppProducts_ = catalog["inAppProducts"];
    }
    std::error_code error;
    // With the error code, a missing or unreadable icons/ folder gives an empty loop rather than a
    // throw; the artwork check below then rejects any app that points at an icon.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "icons", error)) {
        std::ifstream icon(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << icon.rdbuf();
        loaded.icons_[entry.path().filename().string()] = bytes.str();
    }
    for (const auto& app : loaded.apps_) {
        for (const char* key : {"artworkUrl100", "artworkUrl512"}) {
            const std::string url = member(app, key);
            const std::string prefix = std::string("{base}") + kIconsPath;
            // Only URLs starting with "{base}/store/icons/" are checked:
            // "{base}/store/icons/a.png" needs a file a.png, while an absent artwork key (empty
            // text) or an outside URL passes.
            if (url.rfind(prefix, 0) == 0 && !loaded.icons_.count(url.substr(prefix.size()))) {
                return makeError(kCatalogErrorDomain, 1,
                                 path.string() + ": the icon " + url + " is not in icons/");
            }
        }
    }
    return loaded;
}

std::string StoreCatalog::lookup(const std::string& ids, const std::string& bundleIds,
                                 const std::string& baseURL) const {
    nlohmann::json results = nlohmann::json::array();
    // For each id the artist comes first, then its apps, then any app whose trackId is that id;
    // results keep the order in which the ids were given.
    for (const auto& id : split(ids)) {
        if (member(artist_, "artistId") == id) {
            results.push_back(artist_);
            for (const auto& app : apps_) {
                if (member(app, "artistId") == id) {
                    results.push_back(app);
                }
            }
        }
        for (const auto& app : apps_) {
            if (member(app, "trackId") == id) {
                results.push_back(app);
            }
        }
    }
    for (const auto& bundleId : split(bundleIds)) {
        for (const auto& app : apps_) {
            if (member(app, "bundleId") == bundleId) {
                results.push_back(app);
            }
        }
    }
    return answer(results, baseURL);
}

std::string StoreCatalog::search(const std::string& term, const std::string& baseURL) const {
    nlohmann::json results = nlohmann::json::array();
    // Both sides are lowercased, so "PHO" finds "Photo Mix"; an empty term matches nothing rather
    // than every app.
    const std::string wanted = NSString::lowercaseString(term);
    for (const auto& app : apps_) {
        if (!wanted.empty() &&
            NSString::lowercaseString(member(app, "trackName")).find(wanted) != std::string::npos) {
            results.push_back(app);
        }
    }
    return answer(results, baseURL);
}

std::string StoreCatalog::inAppProducts(const std::string& ids) const {
    nlohmann::json products = nlohmann::json::array();
    for (const auto& id : split(ids)) {
        for (const auto& product : inAppProducts_) {
            if (member(product, "productIdentifier") == id) {
                products.push_back(product);
            }
        }
    }
    // Products keep the order of the requested ids; this answer gets no "{base}" replacement.
    return nlohmann::json{{"products", products}}.dump();
}

const std::string* StoreCatalog::icon(const std::string& name) const {
    auto found = icons_.find(name);
    return found == icons_.end() ? nullptr : &found->second;
}

std::string StoreCatalog::answer(const nlohmann::json& results, const std::string& baseURL) const {
    std::string text = nlohmann::json{{"resultCount", results.size()}, {"results", results}}.dump();
    const std::string mark = "{base}";
    // The next search starts after the inserted URL, so a base URL that itself contains "{base}"
    // is not scanned again.
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + baseURL.size())) {
        text.replace(at, mark.size(), baseURL);
    }
    return text;
}
