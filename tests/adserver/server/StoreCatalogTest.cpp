// Our store's catalog: the bundled one answers the lookups and searches the app's store
// screens send, with icons on the server's own address; a catalog it cannot serve is
// refused at the start with the reason.
#include "adserver/StoreCatalog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Base address passed to every lookup and search. Icon URLs in the answers must begin with it
// followed by kIconsPath.
const std::string kBase = "http://127.0.0.1:8080";

// Returns each result's trackName, or its artistName when it has none, or an empty string. It also
// checks that resultCount equals the number of results, so every call doubles as a count check.
std::vector<std::string> names(const std::string& answer) {
    auto parsed = nlohmann::json::parse(answer);
    std::vector<std::string> found;
    for (const auto& result : parsed.at("results")) {
        found.push_back(result.value("trackName", result.value("artistName", "")));
    }
    // EXPECT rather than ASSERT, so a count mismatch is reported and the names are still returned.
    EXPECT_EQ(parsed.at("resultCount"), found.size());
    return found;
}

TEST(StoreCatalogTest, TheBundledCatalogAnswersTheAppsLookups) {
    // MP_ADSERVER_DIR is supplied at build time, and the bundled catalog is read from its store
    // folder.
    auto catalog = StoreCatalog::load(std::filesystem::path(MP_ADSERVER_DIR) / "store");
    ASSERT_FALSE(catalog.hasError()) << catalog.error()->localizedDescription();
    const auto& store = catalog.value();

    auto artist = names(store.lookup("1187400013", "", kBase));
    // An id lookup puts the artist's entry first and at least five more results after it.
    ASSERT_GE(artist.size(), 6U);
    EXPECT_EQ(artist.front(), "Zivido Studio");
    EXPECT_EQ(names(store.lookup("1187402671", "", kBase)),
              std::vector<std::string>{"MixPhotos Collage Pro"});
    // Comma-separated bundle ids come back in the order they were asked for.
    EXPECT_EQ(names(store.lookup("", "com.zivido.stickers,com.zivido.sketchpad", kBase)),
              (std::vector<std::string>{"Sticker Studio", "Sketch Pad Lite"}));
    // An upper-case term still finds the app, so the search ignores case.
    EXPECT_EQ(names(store.search("PUZZLE", kBase)), std::vector<std::string>{"Puzzle Frames"});
    EXPECT_TRUE(names(store.lookup("42", "", kBase)).empty());
    // An unknown id and an empty term both give zero results, and names still checks that
    // resultCount is 0.
    EXPECT_TRUE(names(store.search("", kBase)).empty());

    // Every app's icon is served by this server.
    const auto answer = nlohmann::json::parse(store.lookup("1187400013", "", kBase));
    // Results without artworkUrl100 are skipped, so only entries that carry an icon are checked.
    for (const auto& app : answer["results"]) {
        if (!app.contains("artworkUrl100")) {
            continue;
        }
        const std::string url = app["artworkUrl100"];
        const std::string prefix = kBase + StoreCatalog::kIconsPath;
        // rfind with position 0 is a starts-with test. The remainder after the prefix is the icon
        // name passed to icon().
        ASSERT_EQ(url.rfind(prefix, 0), 0U) << url;
        EXPECT_TRUE(store.icon(url.substr(prefix.size()))) << url;
    }
}

// The app's own products, as its payments ask for them: those named, in the order asked.
TEST(StoreCatalogTest, TheBundledCatalogAnswersTheAppsProducts) {
    auto catalog = StoreCatalog::load(std::filesystem::path(MP_ADSERVER_DIR) / "store");
    ASSERT_FALSE(catalog.hasError()) << catalog.error()->localizedDescription();
    const auto answer = nlohmann::json::parse(catalog.value().inAppProducts(
        "com.mixphotos.collage.stickers,nope,com.mixphotos.collage.frames"));
    ASSERT_EQ(answer.at("products").size(), 2U);
    EXPECT_EQ(answer["products"][0]["productIdentifier"], "com.mixphotos.collage.stickers");
    EXPECT_EQ(answer["products"][1]["price"], 0.99);
    // An empty list gives an empty products array rather than an error.
    EXPECT_TRUE(nlohmann::json::parse(catalog.value().inAppProducts(""))["products"].empty());
}

// Each case pairs a catalog text with a piece of the error text load must report: malformed JSON,
// a missing "artist", an icon file that does not exist, and "inAppProducts" given as an empty
// object.
TEST(StoreCatalogTest, ACatalogItCannotServeIsRefused) {
    const struct {
        const char* catalog;
        const char* reason;
    } cases[] = {
        {"{not json", "is not a JSON object"},
        {R"({"apps": []})", "\"artist\""},
        {R"({"artist": {}, "apps": [{"artworkUrl100": "{base}/store/icons/missing.png"}]})",
         "missing.png"},
        {R"({"artist": {}, "apps": [], "inAppProducts": {}})", "\"inAppProducts\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalog);
        // A fresh folder for each case, so no case sees another case's catalog file.
        TempFolder folder;
        folder.write(StoreCatalog::kCatalogName, c.catalog);
        auto loaded = StoreCatalog::load(folder.path());
        ASSERT_TRUE(loaded.hasError());
        EXPECT_NE(loaded.error()->localizedDescription().find(c.reason), std::string::npos)
            << loaded.error()->localizedDescription();
    }
}

} // namespace
