// The engine's own request rebuilt from a mediation request: which location wins, the
// targeting facts copied, the network's extras with the engine's keys (only text values of
// the entry's extras, the application's own extras object left alone) and the adapter list.
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/mediation/ZADMediationAdRequest.h"
#include "ads/mediation/ZADMediationAdRequestInternal.h"
#include "ads/mediation/ZADRequest+MediationAdditions.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADLocation.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// A mediation request whose facts a test sets directly.
class FakeMediationRequest : public ZADMediationAdRequest {
public:
    // Always absent, so only credentials can carry a pubid, and the converter is shown not to copy
    // one.
    std::optional<std::string> publisherId() const override { return std::nullopt; }
    const std::optional<PlistValue::Dictionary>& credentials() const override {
        return credentialValues;
    }
    bool testMode() const override { return test; }
    std::shared_ptr<ZADAdNetworkExtras> networkExtras() const override { return extrasObject; }
    std::optional<bool> childDirectedTreatment() const override { return childDirected; }
    long userGender() const override { return gender; }
    std::optional<NSDate> userBirthday() const override { return birthday; }
    bool userHasLocation() const override { return hasLocation; }
    // Coordinates are non-zero only when hasLocation is set. userLocation is always null, so the
    // converter must build its location from these scalar facts.
    double userLatitude() const override { return hasLocation ? 52.5 : 0; }
    double userLongitude() const override { return hasLocation ? 13.4 : 0; }
    double userLocationAccuracyInMeters() const override { return hasLocation ? 20 : 0; }
    std::shared_ptr<ZADLocation> userLocation() const override { return nullptr; }
    std::optional<std::string> userLocationDescription() const override { return locationText; }
    std::optional<std::vector<std::string>> userKeywords() const override { return keywords; }

    std::optional<PlistValue::Dictionary> credentialValues;
    bool test = false;
    std::shared_ptr<ZADAdNetworkExtras> extrasObject;
    std::optional<bool> childDirected;
    long gender = 0;
    std::optional<NSDate> birthday;
    bool hasLocation = false;
    std::optional<std::string> locationText;
    std::optional<std::vector<std::string>> keywords;
};

// One with the facts only the engine's own adapters read.
class FakeInternalMediationRequest : public FakeMediationRequest,
                                     public ZADMediationAdRequestInternal {
public:
    std::optional<PlistValue::Dictionary> inlineAd() const override { return inline_; }
    std::optional<PlistValue::Dictionary> extras() const override { return entryExtras; }
    std::vector<PlistValue::Array> adapterNames() const override { return names; }
    std::string currentAdapterName() const override { return current; }
    std::optional<std::string> userRequestAgent() const override { return agent; }
    int mediationDepth() const override { return depth; }

    std::optional<PlistValue::Dictionary> inline_;
    std::optional<PlistValue::Dictionary> entryExtras;
    std::vector<PlistValue::Array> names;
    std::string current;
    std::optional<std::string> agent;
    int depth = 0;
};

// Returns the parameters of the ZADExtras registered under "ZADExtras". It records a test failure
// and returns an empty dictionary when that object or its parameters are missing.
PlistValue::Dictionary extrasParameters(ZADRequest& request) {
    auto extras = std::dynamic_pointer_cast<ZADExtras>(request.adNetworkExtrasFor("ZADExtras"));
    if (!extras || !extras->additionalParameters()) {
        ADD_FAILURE() << "no ZADExtras with parameters registered";
        return {};
    }
    return *extras->additionalParameters();
}

class RequestMediationAdditionsTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
    TestHome home;
};

TEST_F(RequestMediationAdditionsTest, APrecisePositionWinsAndADescriptionIsUsedOnlyWithoutOne) {
    struct Case {
        const char* name;
        bool hasLocation;
        std::optional<std::string> description;
        bool expectPrecise;
        std::string expectDescription; // empty: no location at all
    };
    // A precise position wins even when a description is given; its description becomes the
    // coordinates with six decimals, "52.500000,13.400000".
    const Case cases[] = {
        {"position and description", true, "Berlin", true, "52.500000,13.400000"},
        {"description only", false, "Berlin", false, "Berlin"},
        {"neither", false, std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMediationRequest mediation;
        mediation.hasLocation = c.hasLocation;
        mediation.locationText = c.description;
        auto request = ZADRequestMediationAdditions::requestWithMediationAdRequest(mediation);
        const auto& location = request->location();
        // An empty expected description marks the case where no location may be set.
        if (c.expectDescription.empty()) {
            EXPECT_EQ(location, nullptr);
            continue;
        }
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(location->isPreciseLocation(), c.expectPrecise);
        EXPECT_EQ(location->locationDescription(), c.expectDescription);
    }
}

TEST_F(RequestMediationAdditionsTest, TargetingFactsAreCopiedAndTheAgentOnlyFromAnInternalRequest) {
    FakeInternalMediationRequest mediation;
    mediation.test = true;
    mediation.childDirected = false;
    mediation.gender = 2;
    // One year after the epoch (86400 seconds a day times 365), compared unchanged after the copy.
    mediation.birthday = NSDate::dateWithTimeIntervalSince1970(86400 * 365);
    mediation.keywords = std::vector<std::string>{"collage", "photos"};
    mediation.agent = "Publisher Agent 1.0";
    mediation.depth = 2;
    auto request = ZADRequestMediationAdditions::requestWithMediationAdRequest(mediation);
    ASSERT_TRUE(request->testDevices());
    // Test mode yields two "Simulator" entries followed by this device's identifier.
    EXPECT_THAT(
        *request->testDevices(),
        ElementsAre("Simulator", "Simulator", ZADDevice::sharedInstance()->deviceIdentifier()));
    EXPECT_EQ(request->childDirectedTreatment(), std::optional<bool>(false));
    EXPECT_EQ(request->gender(), 2);
    EXPECT_EQ(request->birthday(), mediation.birthday);
    EXPECT_EQ(request->keywords(), mediation.keywords);
    EXPECT_EQ(request->requestAgent(), std::optional<std::string>("Publisher Agent 1.0"));
    // Depth is the source's plus one, here 2 to 3, and copy() keeps it.
    EXPECT_EQ(request->mediationDepth(), 3) << "one waterfall deeper than the one it serves";
    EXPECT_EQ(request->copy()->mediationDepth(), 3);

    // A plain request with default facts gets no test devices, no child-directed flag, no agent
    // and no adapter list.
    FakeMediationRequest plain;
    auto plainRequest = ZADRequestMediationAdditions::requestWithMediationAdRequest(plain);
    EXPECT_FALSE(plainRequest->testDevices());
    EXPECT_FALSE(plainRequest->childDirectedTreatment());
    EXPECT_FALSE(plainRequest->requestAgent());
    EXPECT_FALSE(plainRequest->privateMediationExtras());
}

TEST_F(RequestMediationAdditionsTest, ExtrasCarryTheEngineKeysAndOnlyTextValuesOfTheEntry) {
    auto application = ZADExtras::init();
    // The application's own extras already hold "_mediationRequestUrl", which the result also
    // copies to "_requestUrl".
    application->setAdditionalParameters(PlistValue::Dictionary{
        {"_mediationRequestUrl", "https://ads.example/one"}, {"color", "blue"}});
    FakeInternalMediationRequest mediation;
    mediation.extrasObject = application;
    // Of the credentials only mad_hac reaches the parameters; pubid does not.
    mediation.credentialValues = PlistValue::Dictionary{{"mad_hac", "hac-7"}, {"pubid", "pub-1"}};
    // Only "text" survives: the number, the boolean and the nested dictionary are dropped.
    mediation.entryExtras = PlistValue::Dictionary{{"text", "kept"},
                                                   {"number", 5},
                                                   {"flag", true},
                                                   {"nested", PlistValue::Dictionary{{"a", "b"}}}};
    // The inline ad ends up under "_ad" in the new parameters.
    mediation.inline_ = PlistValue::Dictionary{{"ad_html", "<p>ad</p>"}};

    auto request = ZADRequestMediationAdditions::requestWithMediationAdRequest(mediation);
    auto parameters = extrasParameters(*request);
    EXPECT_EQ(parameters, (PlistValue::Dictionary{
                              {"_mediationRequestUrl", "https://ads.example/one"},
                              {"_requestUrl", "https://ads.example/one"},
                              {"color", "blue"},
                              {"mad_hac", "hac-7"},
                              {"gw", "1"},
                              {"text", "kept"},
                              {"_ad", PlistValue::Dictionary{{"ad_html", "<p>ad</p>"}}},
                          }));
    // The application's request keeps its own extras as they were: an inline ad left there
    // would be shown by its next load.
    EXPECT_EQ(*application->additionalParameters(),
              (PlistValue::Dictionary{{"_mediationRequestUrl", "https://ads.example/one"},
                                      {"color", "blue"}}));
}

TEST_F(RequestMediationAdditionsTest, APlainRequestGetsNewExtrasWithTheMarkOnly) {
    FakeMediationRequest mediation;
    // Without an extras object the request still gets a new ZADExtras, holding only the "gw" mark;
    // pubid is not copied here either.
    mediation.credentialValues = PlistValue::Dictionary{{"pubid", "pub-1"}};
    auto request = ZADRequestMediationAdditions::requestWithMediationAdRequest(mediation);
    EXPECT_EQ(extrasParameters(*request), (PlistValue::Dictionary{{"gw", "1"}}));

    auto untouched = ZADRequest::request();
    // With a null mediation request, no extras object is registered at all.
    ZADRequestMediationAdditions::configureNetworkExtrasWithMediationAdRequest(*untouched, nullptr);
    EXPECT_EQ(untouched->adNetworkExtrasFor("ZADExtras"), nullptr);
}

TEST_F(RequestMediationAdditionsTest, TheAdapterListNamesEveryEntryAndTheCurrentAdapter) {
    struct Case {
        const char* name;
        std::vector<PlistValue::Array> names;
        std::string current;
        std::optional<PlistValue::Dictionary> expected;
    };
    // "man" holds every entry's list and "mcan" the current adapter. With no lists, "man" holds
    // the current name alone. With an empty current name there is no adapter list, even when lists
    // exist.
    const Case cases[] = {
        {"every entry's list",
         {PlistValue::Array{"ZADMAdURLAdapter"}, PlistValue::Array{"A", "B"}},
         "ZADMAdURLAdapter",
         PlistValue::Dictionary{{"man", PlistValue::Array{PlistValue::Array{"ZADMAdURLAdapter"},
                                                          PlistValue::Array{"A", "B"}}},
                                {"mcan", "ZADMAdURLAdapter"}}},
        {"no lists: the current one alone",
         {},
         "ZADMAdURLAdapter",
         PlistValue::Dictionary{{"man", PlistValue::Array{"ZADMAdURLAdapter"}},
                                {"mcan", "ZADMAdURLAdapter"}}},
        {"no current adapter", {PlistValue::Array{"A"}}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInternalMediationRequest mediation;
        mediation.names = c.names;
        mediation.current = c.current;
        auto request = ZADRequestMediationAdditions::requestWithMediationAdRequest(mediation);
        EXPECT_EQ(request->privateMediationExtras(), c.expected);
    }
}

} // namespace
