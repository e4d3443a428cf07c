// The ad request: the flat parameter dictionary it makes, its rebuilding from that
// dictionary (the stored form), extras, copies and the version texts.
#include "ads/core/public/ZADRequest.h"

#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/core/public/ZADAdNetworkExtras.h"
#include "ads/core/public/ZADExtras.h"
#include "ads/core/public/ZEZRequest.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADLocation.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/core/AdapterNetworkExtras.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Key;
using ::testing::Not;

namespace {

// Builds a ZADExtras whose additional parameters are the given dictionary; the tests register
// these to see what a request sends under "extras" and what networkExtrasAdditionalParameters
// returns.
std::shared_ptr<ZADExtras> extrasWith(PlistValue::Dictionary parameters) {
    auto extras = ZADExtras::init();
    extras->setAdditionalParameters(std::move(parameters));
    return extras;
}

// Each test gets its own TaskEnvironment, built before the test body and destroyed after it.
class ZADRequestTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
};

TEST_F(ZADRequestTest, AnEmptyRequestSendsItsVersionOriginAndClass) {
    auto parameters = ZADRequest::request()->parameters();
    // Besides the device's part.
    PlistValue::Dictionary expected = ZADDevice::sharedInstance()->parameters();
    expected.insert({
        {"js", "rozu-sdk-i-v7.8.1"},
        {"request_origin", "pub"},
        {"_request_object_properties", PlistValue::Dictionary{{"class", "ZADRequest"}}},
    });
    // The whole dictionary is compared, so an unset field such as gender, keywords or location
    // must add no key at all.
    EXPECT_EQ(parameters, expected);
}

TEST_F(ZADRequestTest, FieldsBecomeTheirParameters) {
    auto request = ZADRequest::request();
    request->setGender(2);
    // 29 February 2000 is a real date, since 2000 is a leap year, and is sent as the text
    // "20000229" in year, month, day order.
    request->setBirthdayWithMonthDayYear(2, 29, 2000);
    request->setKeywords(std::vector<std::string>{"photos", "collage"});
    request->tagForChildDirectedTreatment(false);
    // Whitespace and the newline around the content URL are trimmed before it is sent.
    request->setContentURL("  https://mixphotos.example/gallery \n");
    request->setRequestAgent("layer");
    // Coordinates are sent as integers scaled by ten million (48.5 becomes 485000000, 2.25 becomes
    // 22500000), and the accuracy of 10 becomes a radius of 10000.0, a thousand times larger.
    request->setLocationWithLatitudeLongitudeAccuracy(48.5, 2.25, 10);
    request->setCustomTargeting(PlistValue::Dictionary{{"theme", "summer"}});
    // The entries' "format" values are joined with commas into native_templates, and their
    // custom_template_ids into native_custom_templates; the next test shows that native_templates
    // needs a response type to appear.
    request->setFormatParameters(PlistValue::Array{
        PlistValue::Dictionary{{"format", "app_install"}},
        PlistValue::Dictionary{{"format", "content"},
                               {"custom_template_ids", PlistValue::Array{"t1", "t2"}}},
    });
    request->setResponseType(3);
    request->setAdConfigurations(PlistValue::Dictionary{{"o", 1}});
    request->setNativeExpressEnabled(true);
    request->registerAdNetworkExtras(extrasWith({{"color", "blue"}}));
    // Global state also feeds the parameters: the available adapter names become "adapters", and
    // the render_in_browser default becomes the integer 1.
    ZADApplication::sharedInstance()->setAvailableAdapterNames({"AdapterA"});
    NSUserDefaults::standardUserDefaults()->setBoolForKey(true, "/zivido/ads/render_in_browser");

    auto p = request->threadSafeParameters();
    // The gender goes out as text, "2", not as a number.
    EXPECT_EQ(p["cust_gender"], PlistValue("2"));
    EXPECT_EQ(p["cust_age"], PlistValue("20000229"));
    EXPECT_EQ(p["kw"], PlistValue(PlistValue::Array{"photos", "collage"}));
    // An explicit false is sent as the text "0"; leaving the flag unspecified sends no key at all.
    EXPECT_EQ(p["tag_for_child_directed_treatment"], PlistValue("0"));
    EXPECT_EQ(p["url"], PlistValue("https://mixphotos.example/gallery"));
    EXPECT_EQ(p["request_agent"], PlistValue("layer"));
    EXPECT_EQ(p["uule"]["lat"], PlistValue(485000000));
    EXPECT_EQ(p["uule"]["long"], PlistValue(22500000));
    EXPECT_EQ(p["uule"]["radius"], PlistValue(10000.0));
    EXPECT_EQ(p["custom_targeting"], PlistValue(PlistValue::Dictionary{{"theme", "summer"}}));
    EXPECT_EQ(p["native_templates"], PlistValue("app_install,content"));
    EXPECT_EQ(p["native_custom_templates"], PlistValue("t1,t2"));
    // The response type travels as the integer native_version, and native express as the integer 1
    // under "ene".
    EXPECT_EQ(p["native_version"], PlistValue(3));
    EXPECT_EQ(p["options"], PlistValue(PlistValue::Dictionary{{"o", 1}}));
    EXPECT_EQ(p["ene"], PlistValue(1));
    EXPECT_EQ(p["render_in_browser"], PlistValue(1));
    EXPECT_EQ(p["extras"], PlistValue(PlistValue::Dictionary{{"color", "blue"}}));
    EXPECT_EQ(p["adapters"], PlistValue(PlistValue::Array{"AdapterA"}));
    // Besides the flat keys, the raw properties are kept under _request_object_properties (here
    // both format dictionaries), which is what rebuilding from parameters reads.
    EXPECT_EQ(p["_request_object_properties"]["formatParameters"].array()->size(), 2u);
}

TEST_F(ZADRequestTest, EmptyOrUnsetFieldsSendNothing) {
    struct Case {
        const char* what;
        std::function<void(ZADRequest&)> set;
        const char* absentKey;
    };
    // Each case changes one thing on a fresh request and names the key that must then be missing:
    // genders 0 and 3 are dropped while 2 is sent above, a URL of only whitespace counts as empty,
    // a latitude of 0 with accuracy 1 and a location given only as text send no uule, and 30
    // February is rejected.
    const Case cases[] = {
        {"gender 0", [](ZADRequest& r) { r.setGender(0); }, "cust_gender"},
        {"gender 3", [](ZADRequest& r) { r.setGender(3); }, "cust_gender"},
        {"blank content URL", [](ZADRequest& r) { r.setContentURL(" \t\n"); }, "url"},
        {"empty custom targeting",
         [](ZADRequest& r) { r.setCustomTargeting(PlistValue::Dictionary{}); }, "custom_targeting"},
        {"formats without a response type",
         [](ZADRequest& r) {
             // Format parameters with no response type set send no native_templates.
             r.setFormatParameters(PlistValue::Array{PlistValue::Dictionary{{"format", "x"}}});
         },
         "native_templates"},
        {"child-directed not specified", [](ZADRequest&) {}, "tag_for_child_directed_treatment"},
        {"a location that is not precise",
         [](ZADRequest& r) { r.setLocationWithLatitudeLongitudeAccuracy(0, 2, 1); }, "uule"},
        {"a described location", [](ZADRequest& r) { r.setLocationWithDescription("Paris"); },
         "uule"},
        {"an impossible birthday",
         [](ZADRequest& r) { r.setBirthdayWithMonthDayYear(2, 30, 2001); }, "cust_age"},
    };
    for (const auto& c : cases) {
        auto request = ZADRequest::request();
        c.set(*request);
        // Key matches on the key alone, so any value under it fails the case.
        EXPECT_THAT(request->parameters(), Not(Contains(Key(c.absentKey)))) << c.what;
    }
}

TEST_F(ZADRequestTest, ExtrasAreKeptOnePerClassAndUseOnceExtrasLeaveAfterOneRead) {
    // Captures log output for the check on registering null at the end.
    CapturedLog log;
    auto request = ZADRequest::request();
    request->registerAdNetworkExtras(extrasWith({{"n", "1"}}));
    // A second extras of the same class replaces the first, so only {"n", "2"} remains.
    request->registerAdNetworkExtras(extrasWith({{"n", "2"}}));
    EXPECT_EQ(request->networkExtrasAdditionalParameters(), (PlistValue::Dictionary{{"n", "2"}}));
    // Plain extras without special entries leave the request cacheable.
    EXPECT_TRUE(request->cacheable());

    // The "_useOnce" entry makes the extras single-use: the first read returns them with the
    // marker still inside, then they are removed, so the second read gives nullopt and the class
    // lookup gives null.
    request->registerAdNetworkExtras(extrasWith({{"_useOnce", true}, {"n", "3"}}));
    EXPECT_EQ(request->networkExtrasAdditionalParameters(),
              (PlistValue::Dictionary{{"_useOnce", true}, {"n", "3"}}));
    EXPECT_EQ(request->networkExtrasAdditionalParameters(), std::nullopt);
    EXPECT_EQ(request->adNetworkExtrasFor("ZADExtras"), nullptr);

    // A ready ad, or extras of another class, keep the request out of the pool.
    request->registerAdNetworkExtras(extrasWith({{"_ad", "ready"}}));
    EXPECT_FALSE(request->cacheable());
    request->removeAdNetworkExtrasFor("ZADExtras");
    EXPECT_TRUE(request->cacheable());
    // Extras of any class other than ZADExtras also make the request uncacheable.
    request->registerAdNetworkExtras(std::make_shared<AdapterNetworkExtras>());
    EXPECT_FALSE(request->cacheable());

    request->registerAdNetworkExtras(nullptr);
    // The environment is run until idle before the log is read, so a line written from a queued
    // task is captured too.
    environment.runUntilIdle();
    EXPECT_THAT(log.lines(),
                ElementsAre("<Zivido> Must specify extras for registerAdNetworkExtras:."));
}

TEST_F(ZADRequestTest, ParametersFedBackRebuildTheRequest) {
    auto request = ZADRequest::request();
    request->setTestDevices(std::vector<std::string>{"device-1"});
    request->setFormatParameters(PlistValue::Array{PlistValue::Dictionary{{"format", "content"}}});
    request->setPrivateMediationExtras(PlistValue::Dictionary{{"m", "1"}});
    request->setGender(1);
    request->setBirthdayWithMonthDayYear(12, 31, 1999);
    request->setLocationWithLatitudeLongitudeAccuracy(-33.9, 151.2, 25);
    request->setKeywords(std::vector<std::string>{"k"});
    request->tagForChildDirectedTreatment(true);
    request->setAdConfigurations(PlistValue::Dictionary{{"o", "x"}});
    request->setContentURL("https://mixphotos.example/");
    request->setResponseType(2);
    request->setRequestAgent("agent");
    request->setCustomTargeting(PlistValue::Dictionary{{"t", "v"}});
    request->setNativeExpressEnabled(true);
    request->registerAdNetworkExtras(extrasWith({{"e", "1"}}));
    // The origin is set to something other than "pub" so the final check can show that it is not
    // carried over.
    request->setOrigin("cache");

    // Only the flat parameters dictionary is passed in; the registered extras come back through
    // networkExtrasAdditionalParameters.
    auto rebuilt = ZADRequest::initWithParameters(request->parameters());
    ASSERT_EQ(rebuilt->className(), "ZADRequest");
    EXPECT_EQ(rebuilt->testDevices(), request->testDevices());
    EXPECT_EQ(rebuilt->formatParameters(), request->formatParameters());
    EXPECT_EQ(rebuilt->privateMediationExtras(), request->privateMediationExtras());
    EXPECT_EQ(rebuilt->gender(), 1);
    // The birthday comes back as the same year, month, day text that was sent.
    EXPECT_EQ(rebuilt->birthdayString(), "19991231");
    ASSERT_NE(rebuilt->location(), nullptr);
    // The locations are separate objects, so they are compared by their dictionary form.
    EXPECT_EQ(rebuilt->location()->dictionaryRepresentation(),
              request->location()->dictionaryRepresentation());
    EXPECT_EQ(rebuilt->keywords(), request->keywords());
    EXPECT_EQ(rebuilt->childDirectedTreatment(), std::optional<bool>(true));
    EXPECT_EQ(rebuilt->adConfigurations(), request->adConfigurations());
    EXPECT_EQ(rebuilt->contentURL(), request->contentURL());
    EXPECT_EQ(rebuilt->responseType(), 2);
    EXPECT_EQ(rebuilt->requestAgent(), request->requestAgent());
    EXPECT_EQ(rebuilt->customTargeting(), request->customTargeting());
    EXPECT_TRUE(rebuilt->nativeExpressEnabled());
    EXPECT_EQ(rebuilt->networkExtrasAdditionalParameters(), (PlistValue::Dictionary{{"e", "1"}}));
    // The origin is not restored: a rebuilt request is the publisher's until told otherwise.
    EXPECT_EQ(rebuilt->origin(), std::optional<std::string>("pub"));
}

TEST_F(ZADRequestTest, ValuesOfTheWrongTypeAreIgnoredWhenRebuilding) {
    // Every value has a type the rebuild does not accept: a number for gender, a dashed date, a
    // plain text for the keyword list, the text "no" for the flag, texts for native_version and
    // ene, and a text where a dictionary belongs.
    auto rebuilt = ZADRequest::initWithParameters({
        {"cust_gender", 1},
        {"cust_age", "1999-12-31"},
        {"kw", "not a list"},
        {"tag_for_child_directed_treatment", "no"},
        {"native_version", "2"},
        {"ene", "1"},
        {"_request_object_properties", "not a dictionary"},
    });
    EXPECT_EQ(rebuilt->gender(), 0);
    EXPECT_EQ(rebuilt->birthday(), std::nullopt);
    EXPECT_EQ(rebuilt->keywords(), std::nullopt);
    // Unlike the other fields, which fall back to unset or zero, a flag text of "no" is read as
    // false rather than left unspecified.
    EXPECT_EQ(rebuilt->childDirectedTreatment(), std::optional<bool>(false));
    EXPECT_EQ(rebuilt->responseType(), 0);
    EXPECT_FALSE(rebuilt->nativeExpressEnabled());
}

TEST_F(ZADRequestTest, TheStoredClassNameRebuildsASubclassOnly) {
    auto publisher = ZEZRequest::request();
    // The surrounding spaces are trimmed, so "user-7" is what gets sent.
    publisher->setPublisherProvidedID(" user-7 ");
    publisher->setCategoryExclusions(std::vector<std::string>{"games"});
    auto parameters = publisher->parameters();
    EXPECT_EQ(parameters["ppid"], PlistValue("user-7"));
    EXPECT_EQ(parameters["_request_object_properties"]["class"], PlistValue("ZEZRequest"));

    // A non-null cast result proves the stored class name made initWithParameters build the
    // subclass.
    auto rebuilt =
        std::dynamic_pointer_cast<ZEZRequest>(ZADRequest::initWithParameters(parameters));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->publisherProvidedID(), std::optional<std::string>("user-7"));
    EXPECT_EQ(rebuilt->categoryExclusions(), publisher->categoryExclusions());

    // The base object class, an unrelated class, an unknown name and the base request itself all
    // give a plain ZADRequest.
    for (const char* name : {"NSObject", "ZADExtras", "NoSuchClass", "ZADRequest"}) {
        auto plain = ZADRequest::initWithParameters(
            {{"_request_object_properties", PlistValue::Dictionary{{"class", name}}}});
        EXPECT_EQ(plain->className(), "ZADRequest") << name;
    }

    auto blank = ZEZRequest::request();
    // A ppid of only whitespace and an empty exclusion list are treated as unset and send nothing.
    blank->setPublisherProvidedID(" \n");
    blank->setCategoryExclusions(std::vector<std::string>{});
    EXPECT_THAT(blank->parameters(), Not(Contains(Key("ppid"))));
    EXPECT_THAT(blank->parameters(), Not(Contains(Key("category_exclusions"))));
}

TEST_F(ZADRequestTest, ACopyHasTheSameClassAndFieldsAndSharesTheExtras) {
    auto publisher = ZEZRequest::request();
    publisher->setPublisherProvidedID("id");
    publisher->setKeywords(std::vector<std::string>{"k"});
    auto extras = extrasWith({{"e", "1"}});
    publisher->registerAdNetworkExtras(extras);

    // copy() returns a base pointer; the successful cast shows the subclass is kept.
    auto copy = std::dynamic_pointer_cast<ZEZRequest>(publisher->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parameters(), publisher->parameters());
    // Compared by pointer: the copy holds the same extras object, not a duplicate of it.
    EXPECT_EQ(copy->adNetworkExtrasFor("ZADExtras"), extras);
    // Clearing the copy's keywords leaves the original's, so plain fields are copied rather than
    // shared.
    copy->setKeywords(std::nullopt);
    EXPECT_EQ(publisher->keywords(), std::optional<std::vector<std::string>>({"k"}));
}

TEST_F(ZADRequestTest, DescriptionAndVersionTexts) {
    auto request = ZADRequest::request();
    request->setGender(1);
    request->registerAdNetworkExtras(extrasWith({{"e", "1"}}));
    // The description starts with the class name and object address, then gives one field per
    // line, with gender 1 shown as "Male".
    std::string text = request->description();
    EXPECT_TRUE(text.starts_with("<ZADRequest 0x")) << text;
    EXPECT_NE(text.find("\ngender:Male"), std::string::npos) << text;
    EXPECT_NE(text.find("\nadditionalParameters:"), std::string::npos) << text;

    EXPECT_EQ(ZADRequest::sdkVersion(), "rozu-sdk-i-v7.8.1");
    // The extended text is the SDK version with a pre-release and build suffix appended.
    EXPECT_EQ(ZADRequestVersionInfo::extendedSDKVersionNumber(),
              "rozu-sdk-i-v7.8.1-rc.1+d138a36ede34a5eada191d6e1e3950a40557af21");
    // Names map to request types only on an exact lowercase match; the capitalised "Vazer" and the
    // empty text both give 0.
    const std::pair<const char*, long> types[] = {
        {"vazer", 2}, {"xfp", 3}, {"zivsense", 1}, {"Vazer", 0}, {"", 0}};
    for (const auto& [name, type] : types) {
        EXPECT_EQ(ZADRequest::requestTypeFromString(name), type) << name;
    }
}

} // namespace
