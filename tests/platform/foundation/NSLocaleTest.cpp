/*
 * Tests how NSLocale derives the current locale identifier and the preferred languages from
 * LC_ALL, LC_MESSAGES, LANG and LANGUAGE. It also tests how an identifier splits into language,
 * script and country, and that setOverride wins until clearOverride. The fixture saves and empties
 * the four variables and clears any override before each test, so each case sees only the values
 * it sets. TearDown writes the saved values back, in the same order as the name array.
 */
#include "platform/foundation/NSLocale.h"
#include "platform/base/ProcessEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// saved_ is filled in this order and restored by index, so the two must stay aligned.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

// The tests write the locale variables while earlier tests' threads may run: each is in the
// environment from the start (empty, as good as absent, where the user has none), so that
// the tests only ever replace values.
const ProcessEnvironment::Registration kNSLocaleTestEnvironment([] {
    for (const char* name : kLocaleVariables) {
        // Overwrite flag 0 keeps any existing value and only adds missing variables, as empty.
        setenv(name, "", 0);
    }
});

// Empties the locale variables for one test and puts the old values back after it.
class NSLocaleTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            // An absent variable is saved as "" and restored as empty, never unset, so it stays in
            // the environment.
            saved_.push_back(value ? value : "");
            ::setenv(name, "", 1);
        }
        NSLocale::clearOverride();
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) {
            ::setenv(kLocaleVariables[i], saved_[i].c_str(), 1);
        }
        NSLocale::clearOverride();
    }

private:
    std::vector<std::string> saved_;
};

TEST_F(NSLocaleTest, ReadsTheEnvironment) {
    using Languages = std::vector<std::string>;
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* identifier;
        Languages languages;
    };
    // LC_ALL beats LC_MESSAGES, which beats LANG, and ".UTF-8" and "@euro" suffixes are dropped.
    // LANGUAGE's colon list gives the languages, skipping empty entries, with underscores turned
    // into hyphens. "C", "POSIX", empty and "C.UTF-8" give en_US and ignore LANGUAGE, as the
    // "C"/"de" row shows.
    const Case cases[] = {
        {"", "", "de_DE.UTF-8", "", "de_DE", {"de-DE"}},
        {"", "", "de_DE.UTF-8", "de:en", "de_DE", {"de", "en"}},
        {"", "", "fr_FR@euro", "pt_BR:", "fr_FR", {"pt-BR"}},
        {"", "it_IT.UTF-8", "de_DE.UTF-8", "", "it_IT", {"it-IT"}},
        {"ja_JP.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", "", "ja_JP", {"ja-JP"}},
        {"", "", "zh_Hans_CN", "", "zh_Hans_CN", {"zh-Hans-CN"}},
        {"", "", "C", "de", "en_US", {"en-US"}},
        {"POSIX", "", "de_DE", "", "en_US", {"en-US"}},
        {"", "", "", "", "en_US", {"en-US"}},
        {"", "", "C.UTF-8", "", "en_US", {"en-US"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcMessages + "|" + c.lang + "|" + c.language);
        ::setenv("LC_ALL", c.lcAll, 1);
        ::setenv("LC_MESSAGES", c.lcMessages, 1);
        ::setenv("LANG", c.lang, 1);
        ::setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), c.identifier);
        EXPECT_EQ(NSLocale::preferredLanguages(), c.languages);
    }
}

TEST_F(NSLocaleTest, SplitsTheIdentifier) {
    struct Case {
        const char* identifier;
        const char* language;
        const char* script;
        const char* country;
    };
    const Case cases[] = {
        {"en_US", "en", "", "US"},
        {"zh_Hans_CN", "zh", "Hans", "CN"},
        {"de", "de", "", ""},
        {"sr_Latn", "sr", "Latn", ""},
    };
    for (const auto& c : cases) {
        // An empty language list: only the identifier is under test.
        NSLocale::setOverride(c.identifier, {});
        auto locale = NSLocale::currentLocale();
        EXPECT_EQ(locale->languageCode(), c.language) << c.identifier;
        EXPECT_EQ(locale->scriptCode(), c.script) << c.identifier;
        EXPECT_EQ(locale->countryCode(), c.country) << c.identifier;
    }
}

TEST_F(NSLocaleTest, OverrideWinsUntilCleared) {
    ::setenv("LANG", "de_DE.UTF-8", 1);
    NSLocale::setOverride("fr_CA", {"fr-CA", "en"});
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "fr_CA");
    EXPECT_EQ(NSLocale::preferredLanguages(), (std::vector<std::string>{"fr-CA", "en"}));
    NSLocale::clearOverride();
    // After clearing, LANG is read again, and its encoding suffix is dropped.
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "de_DE");
}

} // namespace
