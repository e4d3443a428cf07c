/*
 * Loads the inventory folder from its manifest. The manifest names banner creatives by size, a
 * required interstitial, an optional reward and native-express creative, the ad units and the
 * apps. Every file it names is read at load time, so later answers need no disk. Ad requests then
 * go through unitFor, which picks a unit by slotname with the default unit as fallback, and
 * through sizeFor, which picks a creative from the request's parameters. Banners are also indexed
 * by their width, which must be distinct, so the frame-width search can walk them in order.
 */
#include "adserver/Inventory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

namespace {
constexpr const char* kInventoryErrorDomain = "AdServerErrorDomain";

std::shared_ptr<NSError> refused(const std::string& why) {
    return makeError(kInventoryErrorDomain, 1, why);
}

// The file is read whole in binary, so creatives keep their bytes exactly. A missing or unreadable
// file gives an error naming its path.
ErrorOr<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return refused("cannot read " + path.string());
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// "320x50" -> 320 by 50; 0 by 0 for anything else.
std::pair<int, int> bannerSides(const std::string& size) {
    // Both sides must parse completely and be positive: "320x50" gives 320 by 50, while
    // "320x50px", "x50", "0x50" and "-1x5" give 0 by 0.
    int width = 0, height = 0;
    const auto x = size.find('x');
    if (x == std::string::npos) {
        return {0, 0};
    }
    const char* end = size.data() + size.size();
    auto [widthEnd, widthError] = std::from_chars(size.data(), size.data() + x, width);
    auto [heightEnd, heightError] = std::from_chars(size.data() + x + 1, end, height);
    const bool whole = widthError == std::errc() && heightError == std::errc() &&
                       widthEnd == size.data() + x && heightEnd == end;
    return whole && width > 0 && height > 0 ? std::pair{width, height} : std::pair{0, 0};
}

int bannerWidth(const std::string& size) {
    return bannerSides(size).first;
}

const std::string* parameter(const Inventory::Parameters& parameters, const std::string& name) {
    auto found = parameters.find(name);
    return found == parameters.end() ? nullptr : &found->second;
}

// A side ("w", "h") of the request's "ad_frame", a JSON object; none when it has no number.
std::optional<double> frameSide(const Inventory::Parameters& parameters, const char* side) {
    const auto* frame = parameter(parameters, "ad_frame");
    if (!frame) {
        return std::nullopt;
    }
    // Parsed without exceptions: malformed JSON gives a discarded value that is not an object, so
    // a bad ad_frame counts as absent, and so does a side given as text, such as "320".
    const auto decoded = nlohmann::json::parse(*frame, nullptr, false);
    const auto value = decoded.is_object() ? decoded.value(side, nlohmann::json()) : nullptr;
    if (!value.is_number()) {
        return std::nullopt;
    }
    return value.get<double>();
}
} // namespace

// Fails at the first problem, with the manifest's path before each message. The order of checks is
// banners, interstitial, the optional creatives, units, then apps.
ErrorOr<Inventory> Inventory::load(const std::filesystem::path& folder) {
    const auto manifestPath = folder / kManifestName;
    const auto manifest = nlohmann::json::parse(TRY(readFile(manifestPath)), nullptr, false);
    const auto bad = [&manifestPath](const std::string& why) {
        return refused(manifestPath.string() + ": " + why);
    };
    if (!manifest.is_object()) {
        return bad("is not a JSON object");
    }
    Inventory inventory;
    // Every file the manifest names, read now and checked to be a plain name of the folder.
    const auto take = [&](const nlohmann::json& name) -> ErrorOr<std::string> {
        // Names must be non-empty texts without '/', so each file lies directly in the folder. A
        // read failure is passed on with the manifest's path in front.
        if (!name.is_string() || name.get<std::string>().find('/') != std::string::npos ||
            name.get<std::string>().empty()) {
            return bad("wants plain file names of the inventory folder");
        }
        auto contents = readFile(folder / name.get<std::string>());
        if (contents.hasError()) {
            return bad(contents.error()->localizedDescription());
        }
        return contents;
    };

    const auto banners = manifest.value("banners", nlohmann::json());
    if (!banners.is_object() || banners.empty()) {
        return bad("\"banners\" wants an object of sizes (\"320x50\") to files");
    }
    for (const auto& [size, name] : banners.items()) {
        // A width names one banner: "320x50" beside "320x100" is refused, because bannersByWidth_
        // is keyed on width alone.
        const int width = bannerWidth(size);
        if (width == 0 || inventory.bannersByWidth_.count(width)) {
            return bad("\"banners\" wants sizes of distinct widths written WxH, not: " + size);
        }
        auto creative = TRY(take(name));
        inventory.bannersByWidth_[width] = size;
        inventory.creatives_[size] = std::move(creative);
    }
    // The interstitial entry is required. When it is missing or is not a text, it fails as a bad
    // file name.
    inventory.creatives_[kInterstitial] =
        TRY(take(manifest.value(kInterstitial, nlohmann::json())));
    // These two are read only when present; sizeFor checks that they exist before choosing them.
    for (const char* optional : {kReward, kNativeExpress}) {
        if (manifest.contains(optional)) {
            inventory.creatives_[optional] = TRY(take(manifest.at(optional)));
        }
    }

    const auto units = manifest.value("units", nlohmann::json());
    if (!units.is_object() || !units.contains(kDefaultUnit)) {
        return bad("\"units\" wants an object of ad units holding \"default\"");
    }
    for (const auto& [name, entry] : units.items()) {
        auto unit = AdUnit::fromJSON(name, entry);
        if (unit.hasError()) {
            return bad(unit.error()->localizedDescription());
        }
        const auto& body = unit.value().bodyFile();
        // Each body file is read once, however many units name it. The empty name needs no file
        // and is added after the loop.
        if (body && !body->empty() && !inventory.files_.count(*body)) {
            inventory.files_[*body] = TRY(take(*body));
        }
        inventory.units_.emplace(name, std::move(unit).value());
    }
    // The empty name maps to an empty body, so a lookup by any unit's body name, "" included,
    // finds an entry.
    inventory.files_[""] = "";

    // Apps are optional, and a manifest without "apps" has none.
    for (const auto& app : manifest.value("apps", nlohmann::json::array())) {
        const bool complete = app.is_object() && app.value("slug", nlohmann::json()).is_string() &&
                              app.value("name", nlohmann::json()).is_string() &&
                              app.value("tagline", nlohmann::json()).is_string();
        if (!complete) {
            return bad("\"apps\" wants objects with a slug, a name and a tagline");
        }
        inventory.apps_.push_back({app.at("slug"), app.at("name"), app.at("tagline")});
    }
    return inventory;
}

// Any slotname not in the manifest, the empty one included, gets the default unit. load guarantees
// that unit exists, so at() does not throw.
const AdUnit& Inventory::unitFor(const std::string& slotname) const {
    auto found = units_.find(slotname);
    return found != units_.end() ? found->second : units_.at(kDefaultUnit);
}

// Tries each rule in turn: native express when "ene" is "1" and that creative exists, then
// "format", then the "sz" list, then the width of "ad_frame", and last the narrowest banner. load
// leaves bannersByWidth_ non-empty, so begin() is valid.
std::string Inventory::sizeFor(const Parameters& parameters) const {
    if (const auto* nativeExpress = parameter(parameters, "ene");
        nativeExpress && *nativeExpress == "1" && creatives_.count(kNativeExpress)) {
        return kNativeExpress;
    }
    if (const auto* format = parameter(parameters, "format")) {
        if (*format == "interstitial_mb") {
            return kInterstitial;
        }
        if (*format == "reward_mb") {
            // With no reward creative in the manifest, a reward request gets the interstitial.
            return creatives_.count(kReward) ? kReward : kInterstitial;
        }
        // Fluid banners ask for "320x50_mb".
        const auto suffix = format->rfind("_mb");
        // For example, "320x50_mb" gives "320x50", which is served when that banner exists. A
        // format without "_mb" fails the suffix check.
        const auto size = format->substr(0, suffix);
        if (suffix != std::string::npos && bannerWidth(size) != 0 && creatives_.count(size)) {
            return size;
        }
    }
    // The sizes are split on '|'. For "728x90|320x50", the first one the inventory holds wins.
    if (const auto* sizes = parameter(parameters, "sz")) {
        std::istringstream list(*sizes);
        std::string size;
        while (std::getline(list, size, '|')) {
            if (bannerWidth(size) != 0 && creatives_.count(size)) {
                return size;
            }
        }
    }
    if (const auto width = frameSide(parameters, "w")) {
        // The widest banner the frame holds, across and, when the frame gives its height,
        // down: a wide screen's slot of a phone's height is no place for a taller banner,
        // which it would cut. The smallest when none fits.
        const auto height = frameSide(parameters, "h");
        // Clamping keeps a negative or huge width within int's range before the cast.
        const double clamped = std::clamp(*width, 0.0, double(std::numeric_limits<int>::max()));
        // For example, with banners 320x50, 468x60 and 728x90 and a frame of w 500 and h 60,
        // upper_bound lands on 728, and the step back gives 468x60, whose 60 fits. With h 40,
        // neither 468x60 nor 320x50 fits, so the loop ends at begin() and the narrowest banner is
        // returned.
        for (auto fits = bannersByWidth_.upper_bound(static_cast<int>(clamped));
             fits != bannersByWidth_.begin();) {
            --fits;
            if (!height || bannerSides(fits->second).second <= *height) {
                return fits->second;
            }
        }
        return bannersByWidth_.begin()->second;
    }
    return bannersByWidth_.begin()->second;
}

// Each side of "ad_frame" is rounded and held within 1 to kNativeExpressMaxSide, and a missing or
// non-finite side takes its default. For example, w 359.6 gives 360, and w 0 gives 1.
Inventory::PageSize Inventory::nativeExpressSizeFor(const Parameters& parameters) {
    const auto side = [&](const char* name, int fallback) {
        const auto value = frameSide(parameters, name);
        if (!value || !std::isfinite(*value)) {
            return fallback;
        }
        return static_cast<int>(
            std::lround(std::clamp(*value, 1.0, double(kNativeExpressMaxSide))));
    };
    return {side("w", kNativeExpressDefaultWidth), side("h", kNativeExpressDefaultHeight)};
}

// One object that maps each unit name to its page answer.
nlohmann::json Inventory::pageAnswers() const {
    nlohmann::json answers = nlohmann::json::object();
    for (const auto& [name, unit] : units_) {
        answers[name] = unit.pageAnswer();
    }
    return answers;
}

// A linear search. With duplicate slugs, the first in manifest order wins, and the result is null
// when none matches.
const Inventory::App* Inventory::app(const std::string& slug) const {
    for (const auto& app : apps_) {
        if (app.slug == slug) {
            return &app;
        }
    }
    return nullptr;
}
