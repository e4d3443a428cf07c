/*
 * Checks how SettingsLocalizeUtil picks a settings-bundle language from the preferred languages
 * and looks texts up. The fixture builds a temporary app whose Settings.bundle holds one strings
 * file per language, each answering Suggections with its own folder name, plus the app's own
 * English table holding only General, and makes it the main bundle. Each test sets a locale
 * override that TearDown clears. The chosen language is cached, so the table test resets it before
 * every case. The last test reads the real shipped bundle instead of the fixture.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "services/settings/SettingsLocalizeUtil.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// Writes a plist with the single key Suggections, spelled as suggestions() looks it up.
std::string stringsFile(const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Suggections</key><string>" +
           text + "</string></dict></plist>\n";
}

// Gives "default" whenever no table has the key.
std::string suggestions() {
    return SettingsLocalizeUtil::localizedStringForKeyWithDefault("Suggections", "default");
}

// An app whose settings bundle speaks English, German, Chinese in the simplified script and
// Portuguese, each saying which folder answered.
class SettingsLocalizeUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is the folder name itself, so the text returned shows which .lproj answered.
        for (const char* language : {"en", "de", "zh-Hans", "pt"}) {
            app.write(std::string("App.app/Settings.bundle/") + language +
                          ".lproj/Localizable.strings",
                      stringsFile(language));
        }
        // This table lacks Suggections, so it never masks the settings bundle's answer for
        // suggestions().
        app.write("App.app/en.lproj/Localizable.strings",
                  "<plist version=\"1.0\"><dict><key>General</key><string>App's own</string>"
                  "</dict></plist>");
        NSBundle::setMainBundlePath(app.file("App.app"));
    }
    void TearDown() override { NSLocale::clearOverride(); }

    TempFolder app;
};

TEST_F(SettingsLocalizeUtilTest, TheFirstPreferredLanguageChoosesTheTexts) {
    struct Case {
        std::vector<std::string> languages;
        const char* text;
    };
    // With fr-FR first there is no French folder, so the bundle's English answers; adding de after
    // it makes de the answer instead.
    const Case cases[] = {
        {{}, "en"},                      // no preferred language at all
        {{"de-DE", "zh-Hans-CN"}, "de"}, // only the first counts
        {{"pt-BR"}, "pt"},               // a region is no script
        {{"zh-Hans-CN"}, "zh-Hans"},     // the script is kept when the bundle has it
        {{"fr-FR"}, "en"},               // unknown: the bundle's own strings (English)
        {{"fr-FR", "de"}, "de"},         // which follow the other preferred languages
    };
    for (const auto& c : cases) {
        // Without this the first case's choice would stay cached for all later cases.
        SettingsLocalizeUtil::resetForTesting();
        NSLocale::setOverride("en_US", c.languages);
        EXPECT_EQ(suggestions(), c.text) << (c.languages.empty() ? "none" : c.languages[0]);
    }
}

TEST_F(SettingsLocalizeUtilTest, AScriptTheBundleLacksFallsBackToTheLanguage) {
    // With only a plain zh folder, zh-Hans-CN drops its script and lands on zh.
    std::filesystem::remove_all(app.file("App.app/Settings.bundle/zh-Hans.lproj"));
    app.write("App.app/Settings.bundle/zh.lproj/Localizable.strings", stringsFile("zh"));
    NSLocale::setOverride("zh_Hans_CN", {"zh-Hans-CN"});
    EXPECT_EQ(suggestions(), "zh");
}

// General comes from the app's English table even with German preferred, and More Apps is in no
// table, so its default comes back.
TEST_F(SettingsLocalizeUtilTest, TheAppsOwnTableWinsAndAMissingKeyGivesTheDefault) {
    NSLocale::setOverride("de_DE", {"de-DE"});
    EXPECT_EQ(SettingsLocalizeUtil::localizedStringForKeyWithDefault("General", "General"),
              "App's own");
    EXPECT_EQ(SettingsLocalizeUtil::localizedStringForKeyWithDefault("More Apps", "More Apps"),
              "More Apps");
}

TEST_F(SettingsLocalizeUtilTest, TheLanguageIsChosenOncePerProcess) {
    NSLocale::setOverride("de_DE", {"de-DE"});
    EXPECT_EQ(suggestions(), "de");
    // No reset here, so this override is ignored and the first choice holds.
    NSLocale::setOverride("en_US", {"en-US"});
    EXPECT_EQ(suggestions(), "de");
}

TEST_F(SettingsLocalizeUtilTest, WithoutASettingsBundleTheAppsTableServes) {
    // With no settings bundle, a settings-only key falls to the default while General still comes
    // from the app's table.
    std::filesystem::remove_all(app.file("App.app/Settings.bundle"));
    EXPECT_EQ(suggestions(), "default");
    EXPECT_EQ(SettingsLocalizeUtil::localizedStringForKeyWithDefault("General", ""), "App's own");
}

// The shipped bundle: each of its languages has every text.
TEST(SettingsStringsTest, EveryShippedLanguageHasEveryText) {
    // The test stops here if the running binary's main bundle has no Settings.bundle.
    const std::string root = NSBundle::mainBundle()->pathForResourceOfType("Settings", "bundle");
    ASSERT_FALSE(root.empty());
    for (const char* language : {"en", "de", "zh-Hans"}) {
        auto bundle = NSBundle::bundleWithPath(root + "/" + language + ".lproj");
        ASSERT_TRUE(bundle) << language;
        for (const char* key :
             {"Buy", "General", "Upgrade to Pro Version", "setting.comment", "Suggections",
              "More Apps", "Sure", "email.send email successful", "email.send email failed",
              "sendPhoto.System messages was unable to send the email.Please "
              "esnure that the email account is valid."}) {
            // The sentinel default only comes back when the key is absent, so any other value
            // counts as present.
            EXPECT_NE(bundle->localizedStringForKeyValueTable(key, "(missing)", ""), "(missing)")
                << language << " " << key;
        }
    }
}
} // namespace
