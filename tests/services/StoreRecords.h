// Records as the store's lookup service writes them, for the more-apps and house banner
// tests: an app's "results" element with the members a test changes merged over it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

inline nlohmann::json storeApp(int64_t trackId, const std::string& name,
                               const nlohmann::json& changes = nlohmann::json::object()) {
    nlohmann::json app = {
        {"kind", "software"},
        {"wrapperType", "software"},
        {"trackId", trackId},
        {"bundleId", "com.example.app" + std::to_string(trackId)},
        {"trackName", name},
        {"genres", {"Photo & Video", "Entertainment"}},
        {"formattedPrice", "Free"},
        {"artworkUrl100", ""},
        {"artworkUrl512", ""},
        {"averageUserRating", 4.5},
        {"userRatingCount", 1234},
        {"minimumOsVersion", "9.0"},
        {"features", nlohmann::json::array()},
        {"screenshotUrls", {"https://example.invalid/shot.png"}},
        {"ipadScreenshotUrls", nlohmann::json::array()},
    };
    app.update(changes);
    return app;
}

// A list, not a json: a braced single record would become the record itself.
inline std::string storeAnswer(const std::vector<nlohmann::json>& results) {
    nlohmann::json answer = nlohmann::json::object();
    answer["resultCount"] = results.size();
    answer["results"] = nlohmann::json::array();
    for (const auto& result : results) {
        answer["results"].push_back(result);
    }
    return answer.dump();
}
