// The search requests: the style dictionary a search request sends under "search" and
// reads back, its colour texts, its background rules and that it is never pooled; and the
// dynamic-height request's parameters, the sorted and escaped fragment of its page URL, its
// custom domain and its copies.
#include "ads/core/public/ZADSearchRequest.h"

#include "ads/base/public/ZADAdServer.h"
#include "ads/core/public/ZADDynamicHeightSearchRequest.h"
#include "ads/core/public/ZADExtras.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIColor.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Each test gets its own TaskEnvironment for its lifetime.
class ZADSearchRequestTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
};

// Returns the dictionary a request sends under "search", or an empty one when that value is not a
// dictionary; it uses at(), so the key must already be present in the parameters.
PlistValue::Dictionary searchOf(const ZADRequest& request) {
    const auto parameters = request.threadSafeParameters();
    const PlistValue& search = parameters.at("search");
    return search.dictionary() ? *search.dictionary() : PlistValue::Dictionary{};
}

TEST_F(ZADSearchRequestTest, AFreshRequestSendsOnlyTheAlwaysPresentStyleKeys) {
    const PlistValue::Dictionary expected{
        {"headersize", "0"}, {"btype", "none"}, {"bthick", "0"}, {"callbuttoncolor", "light"}};
    // Comparing the whole dictionary shows that no colour, query, font or channel key is sent
    // while it is unset.
    EXPECT_EQ(searchOf(*ZADSearchRequest::request()), expected);
    // The rest of the parameters are the base request's.
    EXPECT_EQ(ZADSearchRequest::request()->threadSafeParameters().at("js"),
              ZADRequest::request()->threadSafeParameters().at("js"));
}

TEST_F(ZADSearchRequestTest, ColoursAreSentAsTruncatedRGBTextsWithoutAlpha) {
    // A colour made from a one-pixel grey image, which has no RGB components of its own.
    const auto pattern = UIColor::colorWithPatternImage(
        CGImage::create(1, 1, CGImagePixelFormat::Gray8, 1, std::vector<uint8_t>{255}), 1);
    struct Case {
        const char* name;
        std::shared_ptr<UIColor> color;
        const char* text;
    };
    // Components are scaled by 255 and truncated, not rounded: 0.5 gives 127.5, written as 7f;
    // 0.2, 0.4 and 0.6 give 51, 102 and 153, written as 33, 66 and 99; the alpha of 0.3 is
    // dropped, and the pattern colour comes out black.
    const Case cases[] = {
        {"pure red", UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1), "#ff0000"},
        {"a grey of 0.5 truncates to 127", UIColor::colorWithWhiteAlpha(0.5, 1), "#7f7f7f"},
        {"a pattern has no colour of its own", pattern, "#000000"},
        {"alpha is left out", UIColor::colorWithRedGreenBlueAlpha(0.2, 0.4, 0.6, 0.3), "#336699"},
        {"white", UIColor::whiteColor(), "#ffffff"},
    };
    for (const auto& c : cases) {
        auto request = ZADSearchRequest::request();
        request->setHeaderColor(c.color);
        EXPECT_EQ(searchOf(*request).at("hcolor"), PlistValue(c.text)) << c.name;
    }
}

TEST_F(ZADSearchRequestTest, EveryFieldTravelsUnderItsKeyAndComesBackFromTheParameters) {
    auto request = ZADSearchRequest::request();
    request->setQuery("photo frames");
    request->setBackgroundGradientFromToColor(UIColor::colorWithRedGreenBlueAlpha(1, 0, 0, 1),
                                              UIColor::colorWithRedGreenBlueAlpha(0, 0, 1, 1));
    request->setHeaderColor(UIColor::colorWithRedGreenBlueAlpha(0, 1, 0, 1));
    // A white level of 0.2 fills all three channels with 51, hence "#333333".
    request->setDescriptionTextColor(UIColor::colorWithWhiteAlpha(0.2, 1));
    request->setAnchorTextColor(UIColor::colorWithRedGreenBlueAlpha(0, 0, 1, 1));
    request->setFontFamily("DejaVu Sans");
    // Numeric fields such as header size and border thickness are sent as text.
    request->setHeaderTextSize(18);
    request->setBorderColor(UIColor::colorWithRedGreenBlueAlpha(1, 1, 0, 1));
    request->setBorderType(ZADSearchRequest::Dotted);
    request->setBorderThickness(2);
    request->setCustomChannels("a+b");
    request->setCallButtonColor(ZADSearchRequest::Dark);
    const PlistValue::Dictionary expected{
        {"q", "photo frames"},
        {"gradientfrom", "#ff0000"},
        {"gradientto", "#0000ff"},
        {"hcolor", "#00ff00"},
        {"dcolor", "#333333"},
        {"acolor", "#0000ff"},
        {"font", "DejaVu Sans"},
        {"headersize", "18"},
        {"bcolor", "#ffff00"},
        {"btype", "dotted"},
        {"bthick", "2"},
        {"channel", "a+b"},
        {"callbuttoncolor", "dark"},
    };
    // Taken before the comparison so the same parameters can be fed back to build a new request.
    const auto parameters = request->threadSafeParameters();
    EXPECT_EQ(searchOf(*request), expected);

    // Rebuilt from its parameters: a search request again, every field back.
    const auto rebuilt =
        std::dynamic_pointer_cast<ZADSearchRequest>(ZADRequest::initWithParameters(parameters));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(searchOf(*rebuilt), expected);
    EXPECT_EQ(rebuilt->borderType(), ZADSearchRequest::Dotted);
    EXPECT_EQ(rebuilt->headerTextSize(), 18u);
    // Only a gradient was set, so no solid background colour is restored.
    EXPECT_FALSE(rebuilt->backgroundColor());
}

TEST_F(ZADSearchRequestTest, UnknownNamesAndValuesAreLeftOutBothWays) {
    auto request = ZADSearchRequest::request();
    // Border type 4 and call-button colour 3 have no name, so even these two keys, which a fresh
    // request always sends, are left out.
    request->setBorderType(4);
    request->setCallButtonColor(3);
    const auto sent = searchOf(*request);
    EXPECT_FALSE(sent.contains("btype"));
    EXPECT_FALSE(sent.contains("callbuttoncolor"));

    // Starting from a fresh request's parameters keeps the stored class name; only the "search"
    // dictionary is replaced, with unknown names, an unreadable colour, wrongly typed values and
    // one valid colour.
    auto parameters = ZADSearchRequest::request()->threadSafeParameters();
    parameters["search"] = PlistValue::Dictionary{
        {"btype", "wavy"},     {"callbuttoncolor", "neon"}, {"bgcolor", "not a colour"},
        {"hcolor", 7},         {"headersize", "12px"},      {"q", PlistValue::Array{}},
        {"bcolor", "#00ff00"},
    };
    const auto read =
        std::dynamic_pointer_cast<ZADSearchRequest>(ZADRequest::initWithParameters(parameters));
    ASSERT_TRUE(read);
    // Unknown names fall back to the defaults None and Light, while the bad colours and the array
    // query read back as unset.
    EXPECT_EQ(read->borderType(), ZADSearchRequest::None);
    EXPECT_EQ(read->callButtonColor(), ZADSearchRequest::Light);
    EXPECT_FALSE(read->backgroundColor());
    EXPECT_FALSE(read->headerColor());
    // From "12px" only the leading number is kept, which gives 12.
    EXPECT_EQ(read->headerTextSize(), 12u) << "the text's leading number";
    EXPECT_FALSE(read->query());
    ASSERT_TRUE(read->borderColor());
    // A valid hex text turns back into the colour it names.
    EXPECT_EQ(ZADSearchRequest::colorText(*read->borderColor()), "#00ff00");
}

TEST_F(ZADSearchRequestTest, BackgroundIsSolidOrAGradientOfTwoColours) {
    const auto red = UIColor::redColor();
    const auto blue = UIColor::blueColor();
    auto request = ZADSearchRequest::request();
    request->setBackgroundGradientFromToColor(red, blue);
    // A gradient call with either colour null is ignored, so red to blue stays in place.
    request->setBackgroundGradientFromToColor(nullptr, red);
    request->setBackgroundGradientFromToColor(blue, nullptr);
    EXPECT_EQ(request->gradientFrom(), red) << "one colour missing changes nothing";
    EXPECT_EQ(request->gradientTo(), blue);
    // Solid and gradient backgrounds exclude each other: each setter clears the other kind.
    request->setBackgroundSolid(blue);
    EXPECT_EQ(request->backgroundColor(), blue);
    EXPECT_FALSE(request->gradientFrom());
    EXPECT_FALSE(request->gradientTo());
    request->setBackgroundGradientFromToColor(red, blue);
    EXPECT_FALSE(request->backgroundColor());
}

TEST_F(ZADSearchRequestTest, IsNeverCacheableAndCopiesEveryField) {
    auto request = ZADSearchRequest::request();
    EXPECT_TRUE(ZADRequest::request()->cacheable());
    // The base request is cacheable, but a search request never is, with or without extras.
    EXPECT_FALSE(request->cacheable()) << "even with no extras at all";
    request->registerAdNetworkExtras(ZADExtras::init());
    EXPECT_FALSE(request->cacheable());

    request->setQuery("q");
    request->setBackgroundSolid(UIColor::redColor());
    request->setBorderType(ZADSearchRequest::Solid);
    request->setCustomChannels("c");
    request->setTestDevices(std::vector<std::string>{"device"});
    // The copy is a separate ZADSearchRequest with the same search dictionary and the base
    // request's fields.
    const auto copy = std::dynamic_pointer_cast<ZADSearchRequest>(request->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, request);
    EXPECT_EQ(searchOf(*copy), searchOf(*request));
    EXPECT_EQ(copy->testDevices(), request->testDevices()) << "the base request's copy";
}

TEST_F(ZADSearchRequestTest, TheFragmentIsSortedByteWiseEscapedAndEndsWithTheFixedEntries) {
    auto request = ZADDynamicHeightSearchRequest::request();
    request->setAdTestEnabled(true);
    request->setNumberOfAds(3);
    request->setQuery("cats & dogs = fun");
    request->setTextColor("#ff0000");
    // Entries are sorted by bytes, so "OSType" and "SDKVersion" come before the lowercase keys;
    // values and the ad unit ID are percent-escaped ('#' becomes %23, '/' %2F, space %20, '&' %26,
    // '=' %3D), and test mode is written as "adTest=on".
    EXPECT_EQ(request->dynamicHeightAdURLFragmentsWithAdUnitID("unit/1 a"),
              "OSType=iOS&SDKVersion=" + ZADRequest::sdkVersion() +
                  "&adTest=on&colorText=%23ff0000&number=3&pubId=unit%2F1%20a"
                  "&query=cats%20%26%20dogs%20%3D%20fun");
}

TEST_F(ZADSearchRequestTest, NumbersAreWrittenPlainly) {
    auto request = ZADDynamicHeightSearchRequest::request();
    request->setAdPage(2);
    request->setTitleFontSize(14);
    request->setVerticalSpacing(2.5);
    request->setBoldTitleEnabled(true);
    request->setSiteLinksExtensionEnabled(false);
    request->setAdTestEnabled(false);
    const std::string fragment = request->dynamicHeightAdURLFragmentsWithAdUnitID("u");
    // Integers have no decimals, 2.5 keeps its fraction, booleans are written as 1 and 0, and ad
    // test alone is written as on or off.
    for (const char* entry : {"adPage=2&", "fontSizeTitle=14&", "verticalSpacing=2.5",
                              "titleBold=1&", "siteLinks=0&", "adTest=off&"}) {
        EXPECT_THAT(fragment, HasSubstr(entry));
    }
}

TEST_F(ZADSearchRequestTest, OnlyTextsAndNumbersAreStoredAndAClearedTextKeepsItsParameter) {
    auto request = ZADDynamicHeightSearchRequest::request();
    // Only texts and numbers are stored as advanced options: the dictionary, the array and the
    // empty value are dropped without trace.
    request->setAdvancedOptionValueForKey(PlistValue::Dictionary{{"a", 1}}, "nested");
    request->setAdvancedOptionValueForKey(PlistValue::Array{}, "list");
    request->setAdvancedOptionValueForKey(PlistValue(), "nothing");
    request->setAdvancedOptionValueForKey("x&y", "we=ird");
    request->setChannel("first");
    // Clearing the channel clears the property but leaves the "channel" parameter at "first".
    request->setChannel(std::nullopt);
    EXPECT_FALSE(request->channel());
    const PlistValue::Dictionary expected{{"we=ird", "x&y"}, {"channel", "first"}};
    EXPECT_EQ(request->requestParameters(), expected);
    // Advanced option keys and values are escaped as well, so "we=ird" becomes we%3Dird and "x&y"
    // becomes x%26y.
    EXPECT_THAT(request->dynamicHeightAdURLFragmentsWithAdUnitID("u"),
                HasSubstr("&channel=first&pubId=u&we%3Dird=x%26y"));
}

TEST_F(ZADSearchRequestTest, ThePageIsOnOurAdServerUnlessACustomDomainNamesItsHost) {
    // A local base URL: the page's path is appended to it, and the parameters follow as the
    // fragment after "#".
    ZADAdServer::setBaseURL("http://127.0.0.1:8123");
    auto request = ZADDynamicHeightSearchRequest::request();
    request->setQuery("q");
    const auto ours = request->ZSADynamicHeightSearchRequestURLWithAdUnitID("unit");
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->absoluteString(), "http://127.0.0.1:8123/zfs/ads/i/webview.html#OSType=iOS&"
                                      "SDKVersion=" +
                                          ZADRequest::sdkVersion() + "&pubId=unit&query=q");
    // An empty customDomain is treated as no custom domain, so the URL is unchanged.
    request->setAdvancedOptionValueForKey("", "customDomain");
    EXPECT_EQ(request->ZSADynamicHeightSearchRequestURLWithAdUnitID("unit")->absoluteString(),
              ours->absoluteString())
        << "an empty domain is none";
    // A custom domain replaces the host and uses https; it is consumed for the URL and not sent in
    // the fragment.
    request->setAdvancedOptionValueForKey("search.example", "customDomain");
    const auto custom = request->ZSADynamicHeightSearchRequestURLWithAdUnitID("unit");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->host(), "search.example");
    EXPECT_EQ(custom->scheme(), "https");
    EXPECT_THAT(custom->absoluteString(), Not(HasSubstr("customDomain")));
    // A domain that cannot form a valid host yields no URL at all.
    request->setAdvancedOptionValueForKey("bad host/with space", "customDomain");
    EXPECT_FALSE(request->ZSADynamicHeightSearchRequestURLWithAdUnitID("unit"));
    // Restores the ad server's base URL so later tests see the default.
    ZADAdServer::resetForTesting();
}

TEST_F(ZADSearchRequestTest, ACopyHasThePropertiesAndParametersButNoneOfTheGeneralFields) {
    auto request = ZADDynamicHeightSearchRequest::request();
    request->setQuery("q");
    request->setNumberOfAds(2);
    request->setLongerHeadlinesExtensionEnabled(true);
    request->setAdvancedOptionValueForKey("search.example", "customDomain");
    request->setTestDevices(std::vector<std::string>{"device"});
    request->registerAdNetworkExtras(ZADExtras::init());
    // The copy keeps the dynamic-height properties and parameters, including the custom domain,
    // but not the base request's test devices or extras.
    const auto copy = std::dynamic_pointer_cast<ZADDynamicHeightSearchRequest>(request->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->requestParameters(), request->requestParameters());
    EXPECT_EQ(copy->query(), request->query());
    EXPECT_EQ(copy->numberOfAds(), 2);
    EXPECT_TRUE(copy->longerHeadlinesExtensionEnabled());
    EXPECT_FALSE(copy->testDevices());
    EXPECT_FALSE(copy->adNetworkExtrasFor("ZADExtras"));
    // The copy's parameters are its own.
    copy->setQuery("other");
    // Changing the copy's query leaves the original's parameter at "q", so the parameter
    // dictionaries are not shared.
    EXPECT_EQ(request->requestParameters().at("query"), PlistValue("q"));
}
} // namespace
