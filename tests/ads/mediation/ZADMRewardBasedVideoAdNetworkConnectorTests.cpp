// The reward connector on its own: the set-ups it refuses and the error each gives; an entry
// of another adapter class left aside; and the request facts an adapter reads, which follow
// the load's own request (a shared location counts however precise, the inline ad carries
// only the fetched ad's click protection, the location switch never reaches the adapter).
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAutoClickProtection.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMConfig.h"
#include "ads/mediation/ZADMRewardBasedVideoAdConnectorDelegate.h"
#include "ads/mediation/ZADMRewardBasedVideoAdNetworkConnector.h"
#include "ads/signals/ZADLocation.h"
#include "platform/foundation/NSError.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/mediation/ScriptedRewardAdapter.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Records each delegate callback as one string, in call order, so a test can compare the whole
// sequence with ElementsAre. A failure is written as "set-up failed <code> <description>".
class RecordingConnectorDelegate : public ZADMRewardBasedVideoAdConnectorDelegate {
public:
    void connectorDidSetUpRewardBasedVideoAd(Connector&) override { heard.push_back("set up"); }
    void connectorDidFailToSetUpRewardBasedVideoAdWithError(
        Connector&, const std::shared_ptr<NSError>& error) override {
        // Joining the code and the localized description lets one expected string pin both, e.g.
        // "set-up failed 7 No network config to initialize adapter.".
        heard.push_back("set-up failed " + std::to_string(error->code()) + " " +
                        error->localizedDescription());
    }
    // Nothing clears this list on its own; a test that reuses the delegate across cases clears it
    // before each one.
    std::vector<std::string> heard;
};

// The response's entries, parsed.
std::shared_ptr<ZADMConfig> configFrom(const std::string& json) {
    // The error out-parameter is never read here; callers check the returned config with
    // ASSERT_TRUE instead.
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(json);
    std::shared_ptr<NSError> error;
    return ZADMConfig::initWithAppKeyConfigDictError("unit-c", decoded.value().dictionary(),
                                                     &error);
}

class RewardConnectorTest : public ::testing::Test {
protected:
    // made() is a registry of scripted adapters that outlives one test, so it is emptied before
    // and after each test. Counts such as made().size() then see only this test's adapters.
    void SetUp() override { ScriptedRewardAdapter::made().clear(); }
    void TearDown() override { ScriptedRewardAdapter::made().clear(); }

    // A connector for the response's entry at `index`, told of its events.
    std::shared_ptr<ZADMRewardBasedVideoAdNetworkConnector>
    connectorFor(const std::shared_ptr<ZADMConfig>& config, std::optional<size_t> index) {
        // The mediation config is set first, then the entry, then the delegate, so every callback
        // from setUpAdapter reaches the recording delegate.
        auto connector = ZADMRewardBasedVideoAdNetworkConnector::alloc();
        connector->setMediationConfig(config);
        // With no index no entry is set at all, which gives the "no entry" case its error 7; at()
        // throws on an index past the end.
        if (index) {
            connector->setAdNetworkConfig(config->adNetworkConfigs().at(*index));
        }
        connector->setDelegate(delegate);
        return connector;
    }

    TaskEnvironment environment;
    // One delegate serves every connector a test makes, so its heard list holds the events of all
    // of them until it is cleared.
    std::shared_ptr<RecordingConnectorDelegate> delegate =
        std::make_shared<RecordingConnectorDelegate>();
};

TEST_F(RewardConnectorTest, ASetUpWithoutARewardAdapterFailsWithItsReason) {
    const auto config = configFrom(R"({"ad_type": "interstitial", "ad_networks": [
        {"id": "absent", "adapters": ["ZADMAbsentRewardAdapter"]},
        {"id": "banner", "adapters": ["ZADMScriptedFillAdapter"]},
        {"id": "mark", "adapters": ["ZADMScriptedRewardOnlyAdapter"]},
        {"id": "reward", "adapters": ["ZADMScriptedRewardFillAdapter"]}]})");
    ASSERT_TRUE(config);
    // entry indexes the four ad_networks above; nullopt means the connector is given no entry.
    struct Case {
        const char* what;
        std::optional<size_t> entry;
        std::string heard;
    };
    // Error 8 is shared by the empty class name and by both non-conforming classes. Only the text
    // tells "Adapter class is empty." apart from this message.
    const std::string notConforming = "set-up failed 8 Adapter class doesn't conform to protocol "
                                      "ZADMRewardBasedVideoAdNetworkAdapter.";
    const Case cases[] = {
        {"no entry", std::nullopt, "set-up failed 7 No network config to initialize adapter."},
        {"no adapter class", 0, "set-up failed 8 Adapter class is empty."},
        {"a banner adapter", 1, notConforming},
        {"a class that marks itself but makes no adapter", 2, notConforming},
        {"a reward adapter", 3, "set up"},
    };
    // Each case gets a fresh connector, so an adapter made in an earlier case cannot make a later
    // one pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->heard.clear();
        auto connector = connectorFor(config, c.entry);
        connector->setUpAdapter();
        EXPECT_THAT(delegate->heard, ElementsAre(c.heard));
        // An adapter is kept exactly when set-up succeeded; each failing case must leave adapter()
        // null.
        EXPECT_EQ(static_cast<bool>(connector->adapter()), c.heard == "set up");
    }
}

TEST_F(RewardConnectorTest, TheAdapterIsMadeOnceAndAnotherClasssEntryIsLeftAside) {
    const auto config = configFrom(R"({"ad_type": "interstitial", "ad_networks": [
        {"id": "a", "adapters": ["ZADMScriptedRewardFillAdapter"], "data": {"pubid": "pub-a"}},
        {"id": "b", "adapters": ["ZADMScriptedRewardNoFillAdapter"], "data": {"pubid": "pub-b"}},
        {"id": "c", "adapters": ["ZADMScriptedRewardFillAdapter"], "data": {"pubid": "pub-c"}}]})");
    ASSERT_TRUE(config);
    auto connector = connectorFor(config, 0);
    // Calling setUpAdapter twice must reuse the one adapter: the registry holds a single instance,
    // and that instance counts two set-ups.
    connector->setUpAdapter();
    connector->setUpAdapter();
    ASSERT_EQ(ScriptedRewardAdapter::made().size(), 1u);
    EXPECT_EQ(ScriptedRewardAdapter::made()[0]->setUps(), 2);

    // Entry b names a different adapter class from the one already made. The connector keeps entry
    // a, so publisherId stays "pub-a".
    connector->setAdNetworkConfig(config->adNetworkConfigs()[1]);
    EXPECT_EQ(connector->publisherId(), "pub-a") << "took another network's entry";
    // Entry c names the same class as the made adapter, so it is taken: both pubid and networkID
    // follow it.
    connector->setAdNetworkConfig(config->adNetworkConfigs()[2]);
    EXPECT_EQ(connector->publisherId(), "pub-c");
    EXPECT_EQ(connector->adNetworkConfig()->networkID(), "c");
}

TEST_F(RewardConnectorTest, TheFactsFollowTheLoadsOwnRequest) {
    // Entry 0 turns location sharing on and carries an extra data key, an inline ad and extras.
    // Entry 1 turns sharing off and has no "ad".
    const auto config = configFrom(R"({"ad_type": "interstitial", "ad_networks": [
        {"id": "shared", "adapters": ["ZADMScriptedRewardFillAdapter"],
         "data": {"pubid": "p", "gwhirl_share_location": "1", "k": "v"},
         "ad": {"creative": "x"}, "extras": {"e": "1"}},
        {"id": "private", "adapters": ["ZADMScriptedRewardFillAdapter"],
         "data": {"gwhirl_share_location": "0"}}]})");
    ASSERT_TRUE(config);
    struct Case {
        const char* what;
        size_t entry;
        std::shared_ptr<ZADLocation> location;
        bool hasLocation;
        double latitude;
        bool described; // the adapter reads the location and its description
    };
    // A description alone still counts as a location, with latitude 0. A precise location on the
    // non-sharing entry yields no location facts at all.
    const Case cases[] = {
        {"shared and precise", 0, ZADLocation::initWithLatitudeLongitudeAccuracy(52.5, 13.4, 10),
         true, 52.5, true},
        {"shared, a description only", 0, ZADLocation::initWithLocationDescription("Berlin"), true,
         0, true},
        {"shared, none known", 0, nullptr, false, 0, false},
        {"not shared", 1, ZADLocation::initWithLatitudeLongitudeAccuracy(52.5, 13.4, 10), false, 0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto connector = connectorFor(config, c.entry);
        auto request = ZADRequest::request();
        request->setLocation(c.location);
        request->setKeywords(std::vector<std::string>{"video"});
        connector->setRequest(request);
        EXPECT_EQ(connector->userHasLocation(), c.hasLocation);
        EXPECT_EQ(connector->userLatitude(), c.latitude);
        // c.location is only dereferenced when described is true, since it is null in the "none
        // known" case.
        EXPECT_EQ(connector->userLocationDescription(),
                  c.described ? std::optional(c.location->locationDescription()) : std::nullopt);
        const auto location = connector->userLocation();
        ASSERT_EQ(location != nullptr, c.described);
        if (location) {
            // The connector hands out an equal but distinct object, checked by value with isEqual
            // and by pointer with EXPECT_NE.
            EXPECT_TRUE(location->isEqual(*c.location));
            EXPECT_NE(location, c.location) << "a copy: the adapter cannot change the request";
        }
        // Keywords pass through in every case, whether or not the entry shares location.
        EXPECT_EQ(connector->userKeywords(), std::vector<std::string>{"video"});
        ASSERT_TRUE(connector->credentials());
        // The sharing switch is removed from the credentials on both entries, for either of its
        // values.
        EXPECT_FALSE(connector->credentials()->contains("gwhirl_share_location"));
    }

    auto connector = connectorFor(config, 0);
    const PlistValue::Dictionary credentials{{"pubid", PlistValue("p")}, {"k", PlistValue("v")}};
    // networkData is the entry's data without the switch: pubid and k remain.
    EXPECT_EQ(connector->networkData(), credentials);
    EXPECT_EQ(connector->extras(), (PlistValue::Dictionary{{"e", PlistValue("1")}}));
    // With no fetched ad set, the inline ad gains "_native_sdk_auto_protection" set to false.
    EXPECT_EQ(connector->inlineAd(),
              (PlistValue::Dictionary{{"creative", PlistValue("x")},
                                      {"_native_sdk_auto_protection", PlistValue(false)}}))
        << "without a fetched ad there is no protection";
    auto fetched = ZADAd::init();
    fetched->setAutoClickProtection(
        ZADAutoClickProtection::initWithAutoClickProtectionEnabled(true));
    // Once a fetched ad with protection enabled is set, the same key reads true.
    connector->setAd(fetched);
    EXPECT_EQ(connector->inlineAd(),
              (PlistValue::Dictionary{{"creative", PlistValue("x")},
                                      {"_native_sdk_auto_protection", PlistValue(true)}}))
        << "the inline ad carries the fetched ad's protection and nothing of a slot's";
    // Entry 1 has no "ad" object, so its inline ad is absent, not an empty dictionary.
    EXPECT_EQ(connectorFor(config, 1)->inlineAd(), std::nullopt);
    EXPECT_EQ(connector->currentAdapterName(), ScriptedRewardAdapter::kFill);
    // adapterNames holds one array per entry, in entry order; both entries here list the fill
    // adapter.
    EXPECT_THAT(connector->adapterNames(),
                ElementsAre(PlistValue::Array{PlistValue(ScriptedRewardAdapter::kFill)},
                            PlistValue::Array{PlistValue(ScriptedRewardAdapter::kFill)}));
}

// A server's adapter names echoed in a network's request (every network's list) are the
// log's excerpts: an overlong or forged name cannot make a later network's request too long.
TEST_F(RewardConnectorTest, TheAdapterNamesARequestEchoesAreExcerpts) {
    // 100000 characters, far past the excerpt limit, so truncation must happen.
    const std::string overlong(100000, 'A');
    // Entry n1's list mixes an overlong string containing a newline and forged text, a number, and
    // a short name. The expected list below keeps only the strings: the long one as its excerpt,
    // and the number dropped.
    const auto config = configFrom(R"({"ad_type": "interstitial", "ad_networks": [
        {"id": "n1", "adapters": ["Nope\nad: received FORGED)" +
                                   overlong + R"(", 7, "Short"]},
        {"id": "n2", "adapters": ["ZADMScriptedRewardFillAdapter"]}]})");
    ASSERT_TRUE(config);
    // A connector for entry n2 still reports entry n1's list, so the sanitizing applies to other
    // entries too.
    const auto names = connectorFor(config, 1)->adapterNames();
    const PlistValue::Array first{
        PlistValue(ZADMAdNetworkConfig::textExcerpt("Nope\nad: received FORGED" + overlong)),
        PlistValue("Short")};
    EXPECT_THAT(names,
                ElementsAre(first, PlistValue::Array{PlistValue(ScriptedRewardAdapter::kFill)}));
    // The excerpt and its ellipsis.
    EXPECT_LE(first[0].string()->size(),
              ZADMAdNetworkConfig::kMaximumTextExcerpt + std::string("…").size());
}

} // namespace
