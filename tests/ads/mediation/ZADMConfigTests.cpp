// The mediation configuration read from the server's JSON: each setting's default, the
// values it keeps and refuses (the network time's unsound values keep the default), the ad
// type names, the network identifier's kinds, the adapter class chosen from the candidate
// names with the messages for old and missing adapters, and the responses rejected whole.
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADAdType.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMConfig.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/mediation/ScriptedAdapter.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Holds both outputs of initWithAppKeyConfigDictError, so each test can check either the
// configuration or the error.
struct Parsed {
    std::shared_ptr<ZADMConfig> config;
    std::shared_ptr<NSError> error;
};

// Text that is not JSON, or JSON whose top level is not an object, is passed as a null dictionary;
// the "not JSON" and "not an object" cases rely on this to reach rejection. The app key is always
// "unit-m".
Parsed parse(const std::string& json) {
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(json);
    const PlistValue::Dictionary* dictionary =
        decoded.hasError() ? nullptr : decoded.value().dictionary();
    Parsed parsed;
    parsed.config = ZADMConfig::initWithAppKeyConfigDictError("unit-m", dictionary, &parsed.error);
    return parsed;
}

// A response of one entry with these settings.
Parsed withSettings(const std::string& settings) {
    return parse(R"({"ad_networks": [], "settings": {)" + settings + "}}");
}

class MediationConfigTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
    TestHome home;
};

TEST_F(MediationConfigTest, DefaultsHoldUntilASettingPassesItsTest) {
    // An empty network list is the smallest response accepted. It shows the defaults: no refresh,
    // a 10 s network time, animation 8 and impression rule 0.
    const auto empty = parse(R"({"ad_networks": []})");
    ASSERT_TRUE(empty.config) << empty.error->localizedDescription();
    EXPECT_TRUE(empty.config->adNetworkConfigs().empty());
    EXPECT_EQ(empty.config->refreshInterval(), 0);
    EXPECT_EQ(empty.config->adNetworkTimeout(), 10.0);
    EXPECT_EQ(empty.config->bannerAnimationType(), 8);
    EXPECT_EQ(empty.config->impressionDefinition(), 0);
    EXPECT_FALSE(empty.config->qdata());
    EXPECT_EQ(empty.config->appKey(), "unit-m");

    struct Case {
        std::string settings;
        double refresh;
        double timeout;
        int64_t animation;
    };
    // Refresh is accepted as a number or a numeric string: 29999 is kept, while 30000, 1e308 and a
    // list fall back to 0. The network time is read in milliseconds and kept in seconds (2500 →
    // 2.5). Animation 3, "3" and 0 are kept, while 9 and -1 fall back to 8.
    const Case cases[] = {
        {R"("refresh": 45)", 45, 10, 8},
        {R"("refresh": "45")", 45, 10, 8},
        {R"("refresh": 29999)", 29999, 10, 8},
        {R"("refresh": 30000)", 0, 10, 8},
        {R"("refresh": 1e308)", 0, 10, 8},
        {R"("refresh": [45])", 0, 10, 8},
        {R"("ad_network_timeout_millis": 2500)", 0, 2.5, 8},
        {R"("ad_network_timeout_millis": "2500")", 0, 2.5, 8},
        // Unsound times keep the default: none would time every network out at once (or
        // never).
        {R"("ad_network_timeout_millis": 0)", 0, 10, 8},
        {R"("ad_network_timeout_millis": -2500)", 0, 10, 8},
        {R"("ad_network_timeout_millis": "soon")", 0, 10, 8},
        {R"("ad_network_timeout_millis": {})", 0, 10, 8},
        {R"("ad_network_timeout_millis": 1e300)", 0, 10, 8},
        {R"("ad_transition_anim": 3)", 0, 10, 3},
        {R"("ad_transition_anim": "3")", 0, 10, 3},
        {R"("ad_transition_anim": 0)", 0, 10, 0},
        {R"("ad_transition_anim": 9)", 0, 10, 8},
        {R"("ad_transition_anim": -1)", 0, 10, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const auto parsed = withSettings(c.settings);
        ASSERT_TRUE(parsed.config);
        EXPECT_EQ(parsed.config->refreshInterval(), c.refresh);
        // Exact floating-point comparison holds because 2500/1000 = 2.5 is exactly representable.
        EXPECT_EQ(parsed.config->adNetworkTimeout(), c.timeout);
        EXPECT_EQ(parsed.config->bannerAnimationType(), c.animation);
    }
}

TEST_F(MediationConfigTest, TheResponsesTemplatesQDataAndImpressionRuleAreKept) {
    // A list setting of the wrong kind ("click_urls" as text) reads as null, while an empty list
    // stays an empty list. use_displayed_impression given as the string "1" still sets rule 1.
    const auto parsed = parse(R"({"ad_networks": [], "qdata": "q1", "settings": {
        "imp_urls": ["https://a/imp"], "click_urls": "not a list", "nofill_urls": [],
        "use_displayed_impression": "1", "rewards": [{"type": "coins", "amount": 5}]}})");
    ASSERT_TRUE(parsed.config);
    EXPECT_EQ(parsed.config->qdata(), PlistValue("q1"));
    EXPECT_EQ(parsed.config->impressionURLs(), PlistValue::Array{PlistValue("https://a/imp")});
    EXPECT_FALSE(parsed.config->clickURLs());
    EXPECT_EQ(parsed.config->noFillURLs(), PlistValue::Array{});
    EXPECT_EQ(parsed.config->impressionDefinition(), 1);
    ASSERT_TRUE(parsed.config->rewards());
    EXPECT_EQ(parsed.config->rewards()->size(), 1u);
}

TEST_F(MediationConfigTest, AdTypeNamesGiveTheirSizesAndAnythingElseIsInvalid) {
    struct Case {
        std::string json;
        bool interstitial;
        CGSize size;
        bool valid;
    };
    // Every other banner name maps to its fixed size. Names the code does not know, and values
    // that are not strings, give size -1 × -1 and are invalid, as is a response with no ad_type.
    const Case cases[] = {
        {R"("banner")", false, {320, 50}, true},
        {R"("largebanner")", false, {320, 100}, true},
        {R"("mrec")", false, {300, 250}, true},
        {R"("fullbanner")", false, {468, 60}, true},
        // Wider than the test device's screen.
        {R"("leaderboard")", false, {728, 90}, false},
        {R"("skyscraper")", false, {120, 600}, true},
        {R"("interstitial")", true, {}, true},
        {R"("square")", false, {-1, -1}, false},
        {R"(7)", false, {-1, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto parsed = parse(R"({"ad_networks": [], "ad_type": )" + c.json + "}");
        ASSERT_TRUE(parsed.config);
        const auto& type = parsed.config->adType();
        EXPECT_EQ(type->isInterstitial(), c.interstitial);
        if (!c.interstitial) {
            EXPECT_EQ(type->adSize().size, c.size);
        }
        EXPECT_EQ(type->isValid(), c.valid);
    }
    EXPECT_FALSE(parse(R"({"ad_networks": []})").config->adType()->isValid());
}

TEST_F(MediationConfigTest, ResponsesThatCannotBeMediatedAreRejectedWhole) {
    std::string many = R"({"ad_networks": [)";
    // The loop runs kMaximumAdNetworks + 1 times with ids 0 to the limit, which is one entry more
    // than a response may carry.
    for (size_t i = 0; i <= ZADMConfig::kMaximumAdNetworks; ++i) {
        many += std::string(i ? "," : "") + R"({"id": )" + std::to_string(i) + "}";
    }
    many += "]}";
    struct Case {
        std::string name;
        std::string json;
        std::string message;
    };
    const std::string standard =
        ZADRequestError::standardMessageForCode(ZADRequestError::MediationDataError);
    // Structural failures (no JSON object, a missing or non-list network array, too many networks)
    // all give the standard message. An entry with a missing id, a list id or a null id gives its
    // own message. Every case carries MediationDataError in kDomain.
    const Case cases[] = {
        {"not JSON", "<html>", standard},
        {"not an object", "[1, 2]", standard},
        {"no networks", R"({"settings": {}})", standard},
        {"networks not a list", R"({"ad_networks": {"id": 1}})", standard},
        {"more networks than the engine takes", many, standard},
        {"an entry without id", R"({"ad_networks": [{"data": {}}]})",
         "The VaZer Mediation response was invalid: An ad network config has no network ID."},
        {"an entry whose id is a list", R"({"ad_networks": [{"id": []}]})",
         "The VaZer Mediation response was invalid: An ad network config has an invalid "
         "network ID."},
        {"an entry whose id is null", R"({"ad_networks": [{"id": null}]})",
         "The VaZer Mediation response was invalid: An ad network config has an invalid "
         "network ID."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse(c.json);
        EXPECT_FALSE(parsed.config);
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(parsed.error->domain(), ZADRequestError::kDomain);
        EXPECT_EQ(parsed.error->code(), ZADRequestError::MediationDataError);
        EXPECT_EQ(parsed.error->localizedDescription(), c.message);
    }
}

TEST_F(MediationConfigTest, RenderInBrowserIsWrittenEvenWhenTheResponseIsRejected) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBoolForKey(true, ZADAdFetcher::kRenderInBrowserKey);
    // The response has no ad_networks and is rejected, yet its render_in_browser false still
    // overwrites the stored true. The string "1" is read as true.
    const auto parsed = parse(R"({"settings": {"render_in_browser": false}})");
    EXPECT_FALSE(parsed.config);
    EXPECT_FALSE(defaults->boolForKey(ZADAdFetcher::kRenderInBrowserKey));
    ASSERT_TRUE(parse(R"({"ad_networks": [], "settings": {"render_in_browser": "1"}})").config);
    EXPECT_TRUE(defaults->boolForKey(ZADAdFetcher::kRenderInBrowserKey));
}

TEST_F(MediationConfigTest, AnEntryKeepsItsKeysOfTheRightKind) {
    // The non-object first element is skipped, which leaves two entries. Numeric id and allocation
    // become strings ("42", "7"); extras as a list, fill_urls as text and a numeric adapter name
    // are dropped; publisherID comes from data's "pubid". Data given as text leaves the second
    // entry with no credentials.
    const auto parsed = parse(R"({"ad_networks": [
        "not an object",
        {"id": 42, "data": {"pubid": "p-1", "gwhirl_share_location": "1"}, "extras": [],
         "ad": {"k": "v"}, "allocation_id": 7, "imp_urls": ["i"], "clickurl": [],
         "fill_urls": "f", "html_template": "<p>", "template_ids": [1], "adapters": [5]},
        {"id": "net-2", "data": "text"}]})");
    ASSERT_TRUE(parsed.config);
    const auto& entries = parsed.config->adNetworkConfigs();
    ASSERT_EQ(entries.size(), 2u);
    const auto& first = *entries[0];
    EXPECT_EQ(first.networkID(), "42");
    EXPECT_EQ(first.publisherID(), "p-1");
    EXPECT_FALSE(first.extras());
    EXPECT_EQ(first.ad(), (PlistValue::Dictionary{{"k", PlistValue("v")}}));
    EXPECT_EQ(first.allocationID(), "7");
    EXPECT_EQ(first.impressionURLs(), PlistValue::Array{PlistValue("i")});
    EXPECT_EQ(first.clickURLs(), PlistValue::Array{});
    EXPECT_FALSE(first.fillURLs());
    EXPECT_EQ(first.nativeExpressHTMLTemplate(), "<p>");
    EXPECT_EQ(first.adapterClass(), nullptr);
    EXPECT_EQ(entries[1]->networkID(), "net-2");
    EXPECT_FALSE(entries[1]->credentials());
    EXPECT_FALSE(entries[1]->publisherID());
}

TEST_F(MediationConfigTest, TheFirstUsableCandidateBecomesTheAdapterAndOthersAreReported) {
    struct Case {
        std::string adapters;
        const char* chosen;
        std::string logged; // empty: nothing logged
    };
    // Appended to every missing-adapter message below.
    const std::string linkHint =
        ". Remember to link all required ad network adapters and SDKs, and set -ObjC in the "
        "'Other Linker Flags' setting of your build target.";
    // The first registered usable name wins, and absent names before it are skipped silently. When
    // all names are absent, one line lists them joined by commas with no spaces. Old-API names get
    // the singular or plural message, and "No valid adapters found" is added only when nothing was
    // chosen.
    const Case cases[] = {
        {R"(["ZADMAbsentAdapter", "ZADMScriptedFillAdapter"])", ScriptedAdapter::kFill, ""},
        {R"(["ZADMScriptedFillAdapterSubclass"])", ScriptedAdapter::kFillSubclass, ""},
        {R"(["ZADMAbsentAdapter", "ZADMOtherAbsentAdapter"])", nullptr,
         "Cannot find an ad network adapter with the name(s): "
         "ZADMAbsentAdapter,ZADMOtherAbsentAdapter" +
             linkHint},
        {R"([])", nullptr, ""},
        // A registered class that answers no adapter request counts as an old adapter.
        {R"(["ZADMAdNetworkConnector", "ZADMScriptedNoFillAdapter"])", ScriptedAdapter::kNoFill,
         "Ad network adapter ZADMAdNetworkConnector implements an old API. Please update the "
         "adapter."},
        {R"(["ZADMScriptedOldAPIAdapter", "ZADMAdNetworkConnector"])", nullptr,
         "Ad network adapters (ZADMScriptedOldAPIAdapter, ZADMAdNetworkConnector) implement an "
         "old API. Please update the adapters. No valid adapters found for this ad network."},
        {R"(["ZADMScriptedOldAPIAdapter", "ZADMScriptedErrorAdapter"])", ScriptedAdapter::kError,
         "Ad network adapter ZADMScriptedOldAPIAdapter implements an old API. Please update the "
         "adapter."},
        {R"(["ZADMScriptedOldAPIAdapter"])", nullptr,
         "Ad network adapter ZADMScriptedOldAPIAdapter implements an old API. Please update the "
         "adapter. No valid adapters found for this ad network."},
        // Speaks the current interface but is no adapter class.
        {R"(["ZADMScriptedInterstitialAnswerer"])", nullptr,
         "Cannot find an ad network adapter with the name(s): ZADMScriptedInterstitialAnswerer" +
             linkHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adapters);
        CapturedLog log;
        const auto parsed =
            parse(R"({"ad_networks": [{"id": "n", "adapters": )" + c.adapters + "}]}");
        // Runs pending tasks before the captured lines are checked.
        environment.runUntilIdle();
        ASSERT_TRUE(parsed.config);
        ASSERT_EQ(parsed.config->adNetworkConfigs().size(), 1u);
        const Class* chosen = parsed.config->adNetworkConfigs()[0]->adapterClass();
        EXPECT_EQ(chosen ? chosen->name : "", c.chosen ? c.chosen : "");
        if (c.logged.empty()) {
            EXPECT_TRUE(log.lines().empty());
        } else {
            // Each case expects exactly one line: the message after the log's prefix.
            EXPECT_THAT(log.lines(), ElementsAre("<Zivido> " + c.logged));
        }
    }
}

TEST_F(MediationConfigTest, PingListsAndAdapterNamesAreCutToTheirLimitWithOneLine) {
    using Lists = ZADMAdNetworkConfig;
    using Read = std::function<std::optional<PlistValue::Array>(const ZADMConfig&)>;
    // entry reads a list from the first network entry; settings reads it from the configuration
    // itself. Both wrap a member pointer in the same Read signature so one table can drive both.
    auto entry = [](auto list) {
        return Read(
            [list](const ZADMConfig& config) { return (*config.adNetworkConfigs()[0].*list)(); });
    };
    auto settings = [](auto list) {
        return Read([list](const ZADMConfig& config) { return (config.*list)(); });
    };
    const struct {
        const char* key;
        bool inSettings;
        Read read;
    } cases[] = {
        {"imp_urls", true, settings(&ZADMConfig::impressionURLs)},
        {"click_urls", true, settings(&ZADMConfig::clickURLs)},
        {"nofill_urls", true, settings(&ZADMConfig::noFillURLs)},
        {"imp_urls", false, entry(&Lists::impressionURLs)},
        {"clickurl", false, entry(&Lists::clickURLs)},
        {"fill_urls", false, entry(&Lists::fillURLs)},
        {"video_start_urls", false, entry(&Lists::videoStartURLs)},
        {"video_complete_urls", false, entry(&Lists::rewardedUserURLs)},
        {"adapters", false, entry(&Lists::adapterList)},
    };
    // Builds 40 absent names plus the fill adapter, 41 in all.
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += std::string(many.empty() ? "" : ",") + "\"ZADMAbsent" + std::to_string(i) + "\"";
    }
    // Past the limit, even a usable adapter is not looked at.
    many = "[" + many + ",\"ZADMScriptedFillAdapter\"]";
    const std::string dropped = "<Zivido> Mediation: 25 entries of \"";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.inSettings ? " in settings" : " in an entry"));
        CapturedLog log;
        const std::string list = std::string("\"") + c.key + "\": " + many;
        const auto parsed =
            c.inSettings ? parse(R"({"ad_networks": [{"id": "n"}], "settings": {)" + list + "}}")
                         : parse(R"({"ad_networks": [{"id": "n", )" + list + "}]}");
        environment.runUntilIdle();
        ASSERT_TRUE(parsed.config);
        const auto kept = c.read(*parsed.config);
        ASSERT_TRUE(kept);
        // With the last kept name ZADMAbsent15, the limit is 16 entries: 41 - 16 = 25 are dropped,
        // and the message logging that appears exactly once per key.
        ASSERT_EQ(kept->size(), ZADMAdNetworkConfig::kMaximumListEntries);
        EXPECT_EQ(kept->back(), PlistValue("ZADMAbsent15"));
        EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                             dropped + c.key + "\" past the first 16 dropped."),
                  1);
        // With the adapters key, the fill adapter sits past the cut and is never chosen. With any
        // other key the entry names no adapters at all.
        EXPECT_EQ(parsed.config->adNetworkConfigs()[0]->adapterClass(), nullptr);
    }
}

TEST_F(MediationConfigTest, ACustomEventBecomesTheAdapterOnlyWhenItIsAnAdapterClass) {
    // Registers the custom events adapter name so the entry's single candidate resolves before
    // class_name is considered.
    ClassRegistry::shared().registerClass(
        Class{"ZADMAdapterCustomEvents", ScriptedAdapter::kFill, nullptr, {}, nullptr});
    struct Case {
        std::string data;
        const char* chosen;
        std::string message;
    };
    // A registered adapter class named by class_name replaces the chosen adapter. With no
    // class_name the custom events adapter stays chosen but the call reports an error. A
    // registered non-adapter class and an unknown name both leave no adapter chosen.
    const Case cases[] = {
        {R"({"class_name": "ZADMScriptedNoFillAdapter"})", ScriptedAdapter::kNoFill, ""},
        {R"({})", "ZADMAdapterCustomEvents", "Custom event adapter class name is empty."},
        {R"({"class_name": "ZADMAdNetworkConnector"})", nullptr,
         "Class ZADMAdNetworkConnector does not conforms to mediation protocols."},
        {R"({"class_name": "ZADMAbsentEvent"})", nullptr,
         "Cannot find an ad network adapter with the name(s): ZADMAbsentEvent. Remember to link "
         "all required ad network adapters and SDKs, and set -ObjC in the 'Other Linker Flags' "
         "setting of your build target."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const auto parsed = parse(
            R"({"ad_networks": [{"id": "n", "adapters": ["ZADMAdapterCustomEvents"], "data": )" +
            c.data + "}]}");
        ASSERT_TRUE(parsed.config);
        auto entry = parsed.config->adNetworkConfigs()[0];
        std::shared_ptr<NSError> error;
        // The call returns true exactly in the cases with no expected message.
        EXPECT_EQ(entry->resolveAdNetworkClassForCustomEventWithError(&error), c.message.empty());
        EXPECT_EQ(entry->adapterClass() ? entry->adapterClass()->name : "",
                  c.chosen ? c.chosen : "");
        EXPECT_EQ(error ? error->localizedDescription() : "", c.message);
    }
}

} // namespace
