/*
 * Tests NSBundle against a bundle written into a temporary folder: which localisations it finds
 * and prefers under the languages set through NSLocale's override, how string tables are looked up
 * across localised folders and the root, how resources and Info.plist entries are found, how the
 * bundle names itself, and the main bundle. The fixture writes every file before opening the
 * bundle, then makes German the preferred language. Tests that change the language or install an
 * NSLog sink rely on TearDown to clear both, so later tests start from the same state.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSLog.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Wraps dict entries in a complete XML property list. It also builds the Info.plist files, and an
// empty argument gives an empty dict, which the "Plain" case below relies on.
std::string stringsFile(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
           "</dict></plist>\n";
}

// A bundle with English, German and Base localisations, an Info.plist and a few resources.
class NSBundleTest : public testing::Test {
protected:
    // Broken.strings stops mid-dict so it cannot parse, Number holds an integer rather than a
    // string, and Base.lproj holds only the Main table.
    void SetUp() override {
        folder_.write("App.app/Info.plist",
                      stringsFile("<key>CFBundleIdentifier</key><string>com.example.app</string>"
                                  "<key>CFBundleVersion</key><string>2.1</string>"));
        folder_.write("App.app/icon.png", "png");
        folder_.write("App.app/layouts/grid.plist", "<plist><array/></plist>");
        folder_.write("App.app/en.lproj/Localizable.strings",
                      stringsFile("<key>Hello</key><string>Hello</string>"
                                  "<key>Bye</key><string>Bye</string>"));
        folder_.write("App.app/de.lproj/Localizable.strings",
                      stringsFile("<key>Hello</key><string>Hallo</string>"
                                  "<key>Number</key><integer>3</integer>"));
        folder_.write("App.app/de.lproj/Menu.strings", stringsFile("<key>Open</key><string>\xC3\x96"
                                                                   "ffnen</string>"));
        folder_.write("App.app/de.lproj/Broken.strings", "<plist><dict><key>");
        folder_.write("App.app/de.lproj/flag.png", "de");
        folder_.write("App.app/Base.lproj/Main.strings",
                      stringsFile("<key>T</key><string>Base</string>"));
        // An ASSERT in SetUp keeps the test bodies from running with a null bundle.
        bundle_ = NSBundle::bundleWithPath(folder_.file("App.app"));
        ASSERT_TRUE(bundle_);
        // German first, English second: every lookup below resolves against de.lproj unless a test
        // sets another override.
        NSLocale::setOverride("de_DE", {"de-DE", "en"});
    }
    void TearDown() override {
        NSLocale::clearOverride();
        NSLogSetSink(nullptr);
    }

    TempFolder folder_;
    std::shared_ptr<NSBundle> bundle_;
};

TEST_F(NSBundleTest, LocalisationFollowsThePreferredLanguages) {
    using Names = std::vector<std::string>;
    // The expected order is byte order: uppercase "Base" sorts before "de" and "en".
    EXPECT_EQ(bundle_->localizations(), (Names{"Base", "de", "en"}));
    struct Case {
        Names languages;
        Names expected;
    };
    // "de-DE" matches the de folder by its language part, "en-GB" reduces to en when fr is absent,
    // a lone unmatched "fr" still yields en, and "Base" can be asked for by name.
    const Case cases[] = {
        {{"de-DE", "en"}, {"de"}},
        {{"fr-FR", "en-GB"}, {"en"}},
        {{"fr"}, {"en"}},
        {{"Base"}, {"Base"}},
    };
    for (const auto& c : cases) {
        // Only the language list varies between cases.
        NSLocale::setOverride("xx", c.languages);
        EXPECT_EQ(bundle_->preferredLocalizations(), c.expected) << c.languages[0];
    }
}

TEST_F(NSBundleTest, StringTables) {
    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
    };
    // An empty table name reads Localizable, as the first two rows show. Bye exists only in
    // en.lproj, so with German preferred the key comes back: only the chosen localisation's table
    // is consulted. A given value replaces the key when nothing is found, a non-string entry
    // counts as missing, and a missing or unparsable table gives the key.
    const Case cases[] = {
        {"Hello", "", "", "Hallo"},
        {"Hello", "", "Localizable", "Hallo"},
        {"Bye", "", "", "Bye"},                          // missing in German: no mixing of tables
        {"Bye", "Tsch\xC3\xBCss", "", "Tsch\xC3\xBCss"}, // the given value stands in
        {"Number", "", "", "Number"},                    // not text
        {"Open", "", "Menu",
         "\xC3\x96"
         "ffnen"},
        {"T", "", "Main", "Base"}, // only in Base.lproj
        {"Open", "", "Missing", "Open"},
        {"Open", "", "Broken", "Open"},
    };
    std::vector<std::string> log;
    // Collects NSLog lines so the test can count them; the missing table adds none, so only the
    // broken one is logged.
    NSLogSetSink([&](const std::string& line) { log.push_back(line); });
    for (const auto& c : cases) {
        EXPECT_EQ(bundle_->localizedStringForKeyValueTable(c.key, c.value, c.table), c.expected)
            << c.key << " in " << c.table;
    }
    // The broken table is reported once, then served from the cache.
    EXPECT_EQ(log.size(), 1u);
    NSLocale::setOverride("en_US", {"en-US"});
    EXPECT_EQ(bundle_->localizedStringForKeyValueTable("Bye", "", ""), "Bye");
}

// A bundle opened at de.lproj reads that folder's table even with English preferred; Bye, which is
// absent there, falls back to the given value.
TEST_F(NSBundleTest, BundleOpenedAtALocalisationFolderServesItsTables) {
    auto german = NSBundle::bundleWithPath(folder_.file("App.app/de.lproj"));
    ASSERT_TRUE(german);
    NSLocale::setOverride("en_US", {"en-US"});
    EXPECT_EQ(german->localizedStringForKeyValueTable("Hello", "", ""), "Hallo");
    EXPECT_EQ(german->localizedStringForKeyValueTable("Bye", "fallback", ""), "fallback");
    // Localised folders come before the root.
    folder_.write("App.app/Localizable.strings",
                  stringsFile("<key>Hello</key><string>Root</string>"));
    // A fresh bundle is opened after the root table is written; with English preferred, en.lproj's
    // "Hello" is returned instead of the root's "Root".
    auto app = NSBundle::bundleWithPath(folder_.file("App.app"));
    EXPECT_EQ(app->localizedStringForKeyValueTable("Hello", "", ""), "Hello");
}

TEST_F(NSBundleTest, ResourcesAndInfo) {
    const std::string root = folder_.file("App.app");
    EXPECT_EQ(bundle_->bundlePath(), root);
    // The name and the type are joined with a dot; with an empty type (next line) the name is
    // taken whole.
    EXPECT_EQ(bundle_->pathForResourceOfType("icon", "png"), root + "/icon.png");
    EXPECT_EQ(bundle_->pathForResourceOfType("icon.png", ""), root + "/icon.png");
    // flag.png exists only in de.lproj and is still found, under its localised path.
    EXPECT_EQ(bundle_->pathForResourceOfType("flag", "png"), root + "/de.lproj/flag.png");
    EXPECT_EQ(bundle_->pathForResourceOfTypeInDirectory("grid", "plist", "layouts"),
              root + "/layouts/grid.plist");
    // Subfolders are searched only when named, so grid.plist is not found without "layouts".
    EXPECT_EQ(bundle_->pathForResourceOfType("grid", "plist"), "");
    EXPECT_EQ(bundle_->pathForResourceOfType("nothing", "png"), "");

    EXPECT_EQ(bundle_->bundleIdentifier(), "com.example.app");
    EXPECT_EQ(bundle_->objectForInfoDictionaryKey("CFBundleVersion"), PlistValue("2.1"));
    EXPECT_TRUE(bundle_->objectForInfoDictionaryKey("Missing").isNull());
    // A path to a regular file, or to nothing, gives no bundle.
    EXPECT_EQ(NSBundle::bundleWithPath(folder_.file("App.app/icon.png")), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath(folder_.file("none")), nullptr);

    // A bundle whose Info.plist is damaged still works, without identity.
    folder_.write("Other.app/Info.plist", "bplist00 damaged");
    std::vector<std::string> log;
    NSLogSetSink([&](const std::string& line) { log.push_back(line); });
    // The damaged Info.plist is logged once, yet the bundle is made, with an empty info dictionary
    // and an empty identifier.
    auto other = NSBundle::bundleWithPath(folder_.file("Other.app"));
    EXPECT_TRUE(other->infoDictionary().empty());
    EXPECT_EQ(other->bundleIdentifier(), "");
    EXPECT_EQ(log.size(), 1u);
}

// The platform's libraries name the program by the bundle: a bundle without a name (or with
// an empty one) must still give one, or a calendar's product line and a script world
// would go blank.
TEST_F(NSBundleTest, NameFromInfoElseFromTheFolder) {
    // An empty or non-string CFBundleName falls back to the folder name with ".app" removed; a
    // folder without that suffix gives its name unchanged.
    const struct {
        const char* folder;
        const char* info;
        const char* name;
    } cases[] = {
        {"Named.app", "<key>CFBundleName</key><string>Mixer</string>", "Mixer"},
        {"Blank.app", "<key>CFBundleName</key><string></string>", "Blank"},
        {"NotText.app", "<key>CFBundleName</key><integer>3</integer>", "NotText"},
        {"Plain", "", "Plain"},
    };
    for (const auto& c : cases) {
        // Each case writes its own folder; for "Plain" the Info.plist holds an empty dict.
        folder_.write(std::string(c.folder) + "/Info.plist", stringsFile(c.info));
        auto bundle = NSBundle::bundleWithPath(folder_.file(c.folder));
        ASSERT_TRUE(bundle) << c.folder;
        EXPECT_EQ(bundle->bundleName(), c.name) << c.folder;
    }
    EXPECT_EQ(bundle_->bundleName(), "App") << "no CFBundleName in its Info.plist";
}

TEST_F(NSBundleTest, MainBundleServesLocalizedString) {
    // The trailing slash is dropped: bundlePath returns the path without it.
    NSBundle::setMainBundlePath(folder_.file("App.app/"));
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), folder_.file("App.app"));
    // mainBundle returns the same shared pointer on each call.
    EXPECT_EQ(NSBundle::mainBundle(), NSBundle::mainBundle());
    // The lookup goes through the main bundle's default table under the German override; the
    // second argument does not change the result, and an unknown key returns itself.
    EXPECT_EQ(NSLocalizedString("Hello", "greeting"), "Hallo");
    EXPECT_EQ(NSLocalizedString("Unknown", ""), "Unknown");
}

} // namespace
