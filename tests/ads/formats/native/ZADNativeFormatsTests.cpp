// What the three native formats read from an ad object and ask of a loader: the required
// assets that refuse an ad (an app-install ad without a usable icon), the defaults of a
// minimal content ad (no images, no logo, a plain badge) and of a missing rating, images
// handed out undownloaded when loading is disabled, the custom template's ID (a number
// valid only when asked for), its template IDs in the request with the log lines of odd
// ones, its keys sorted without regard to case, a huge asset list cut with one log line,
// and its custom clicks: a second one with a
// handler ignored until the page's "nativeAdCustomClick" runs the first.
#include "ads/core/ZADSlot.h"
#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "ads/formats/public/ZADAdLoader.h"
#include "ads/formats/public/ZADNativeAdImage.h"
#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeCustomTemplateAd.h"
#include "ads/render/overlays/ZADOverlayView.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIColor.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Nothing listens there: a download that starts fails.
constexpr const char* kUnreachable = "http://127.0.0.1:1/picture.png";

// Builds the object of an app-install ad that has every required field. Each entry of extra is
// assigned over the defaults, so it replaces a field or adds one: appInstallAd({{"headline", 7}})
// keeps the icon and call to action but swaps the text headline for the number 7. The icon points
// at kUnreachable, so the ad is made but its icon can never be downloaded.
PlistValue::Dictionary appInstallAd(PlistValue::Dictionary extra = {}) {
    PlistValue::Dictionary ad{{"type", "native"},
                              {"template_id", 2},
                              {"headline", "Tidepool Sketch"},
                              {"call_to_action", "Get"},
                              {"app_icon", PlistValue::Dictionary{{"url", kUnreachable}}}};
    for (auto& [key, value] : extra) {
        ad[key] = value;
    }
    return ad;
}

// Each test gets a fresh environment and home, built before SetUp runs. SetUp installs the fake
// web engine, so any page an ad opens is a FakeWebViewEngine that the click test can drive.
class NativeFormatsTest : public ::testing::Test {
protected:
    void SetUp() override { FakeWebViewEngine::install(); }

    TaskEnvironment environment;
    TestHome home;
};

// Each case changes one field of the complete ad, and only the complete ad is made. An icon given
// as bare text rather than an object is refused, and so is an icon whose URL is not http, such as
// a file URL.
TEST_F(NativeFormatsTest, AnAppInstallAdNeedsItsHeadlineCallToActionAndAUsableIcon) {
    const struct {
        const char* what;
        PlistValue::Dictionary ad;
        bool made;
    } cases[] = {
        {"complete", appInstallAd(), true},
        {"no icon",
         [] {
             auto ad = appInstallAd();
             ad.erase("app_icon");
             return ad;
         }(),
         false},
        {"an icon without a URL",
         appInstallAd({{"app_icon", PlistValue::Dictionary{{"url", "not a url"}}}}), false},
        {"a file icon",
         appInstallAd({{"app_icon", PlistValue::Dictionary{{"url", "file:///etc/passwd"}}}}),
         false},
        {"an icon that is text", appInstallAd({{"app_icon", kUnreachable}}), false},
        {"no headline",
         [] {
             auto ad = appInstallAd();
             ad.erase("headline");
             return ad;
         }(),
         false},
        {"a numeric headline", appInstallAd({{"headline", 7}}), false},
        {"no call to action",
         [] {
             auto ad = appInstallAd();
             ad.erase("call_to_action");
             return ad;
         }(),
         false},
    };
    // c.what names the failing case in the output, since all cases share one expectation.
    for (const auto& c : cases) {
        EXPECT_EQ(ZADNativeAppInstallAd::initWithDictionaryOptions(c.ad, {}) != nullptr, c.made)
            << c.what;
    }
}

// Only a number is read as the rating, whether written as 4.5 or as the integer 3. Both a missing
// rating and the text "5" leave it at 0.
TEST_F(NativeFormatsTest, TheRatingIsZeroUnlessTheAdGivesANumber) {
    const struct {
        PlistValue rating;
        double expected;
    } cases[] = {{PlistValue(), 0}, {4.5, 4.5}, {3, 3}, {"5", 0}};
    for (const auto& c : cases) {
        auto object = appInstallAd();
        // A null rating stands for a missing key, so nothing is stored rather than a null value.
        if (!c.rating.isNull()) {
            object["rating"] = c.rating;
        }
        auto ad = ZADNativeAppInstallAd::initWithDictionaryOptions(object, {});
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->starRating(), c.expected) << c.rating.description();
    }
}

// A content ad needs only a headline and a body, and its template_id may be text. With no images
// to fetch, the handler is called once with no error, which the test records as "done". The
// expected required assets are listed in alphabetical order.
TEST_F(NativeFormatsTest, AMinimalContentAdHasAPlainBadgeAndCompletesOnTheNextTurn) {
    auto ad = ZADNativeContentAd::initWithDictionaryOptions(
        {{"type", "native"}, {"template_id", "1"}, {"headline", "H"}, {"body", "B"}}, {});
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->images().empty());
    EXPECT_FALSE(ad->logo());
    EXPECT_FALSE(ad->callToAction());
    ASSERT_TRUE(ad->attribution());
    EXPECT_FALSE(ad->attribution()->text());
    EXPECT_TRUE(ad->attribution()->iconsToLoad().empty());
    EXPECT_TRUE(ad->overlayView());
    EXPECT_TRUE(ad->overlayView()->isHidden());
    EXPECT_THAT(ad->requiredAssets(), ElementsAre("attribution", "body", "headline"));
    std::vector<std::string> heard;
    ad->loadAssetsWithCompletionHandler([&](const std::shared_ptr<NSError>& error) {
        heard.push_back(error ? error->localizedDescription() : "done");
    });
    environment.runUntilIdle();
    EXPECT_THAT(heard, ElementsAre("done"));
    // Here template_id is a number and the headline is present, so the missing body is the only
    // reason no ad is made.
    EXPECT_EQ(ZADNativeContentAd::initWithDictionaryOptions(
                  {{"type", "native"}, {"template_id", 1}, {"headline", "H"}}, {}),
              nullptr)
        << "a body is required";
}

// Options are looked up by the loader-options class name. With image loading disabled, the handler
// reports success even though every URL is unreachable, so neither the images nor the icon were
// fetched.
TEST_F(NativeFormatsTest, WithImageLoadingDisabledTheImagesComeUndownloaded) {
    auto options = ZADNativeAdImageAdLoaderOptions::init();
    options->setDisableImageLoading(true);
    options->setShouldRequestMultipleImages(true);
    // The key is the class name and the value is the options object, so an ad finds its image
    // options by that name.
    const ZADNativeAd::Options byClass{
        {ZADNativeAdImageAdLoaderOptions::staticClassName(), options}};
    auto ad = ZADNativeAppInstallAd::initWithDictionaryOptions(
        appInstallAd(
            {{"images", PlistValue::Array{PlistValue::Dictionary{{"url", kUnreachable}},
                                          PlistValue::Dictionary{{"url", kUnreachable}}}}}),
        byClass);
    ASSERT_TRUE(ad);
    std::vector<std::string> heard;
    ad->loadAssetsWithCompletionHandler([&](const std::shared_ptr<NSError>& error) {
        heard.push_back(error ? error->localizedDescription() : "done");
    });
    environment.runUntilIdle();
    EXPECT_THAT(heard, ElementsAre("done")) << "the unreachable icon was not asked for";
    // Both image entries are kept and neither holds a picture, and the icon holds none either.
    ASSERT_EQ(ad->images().size(), 2u);
    EXPECT_FALSE(ad->images()[0]->image());
    EXPECT_FALSE(ad->icon()->image());
}

// With default options the icon is fetched, and kUnreachable refuses the connection. That failure
// fails the whole ad with code 11, because the icon is required.
TEST_F(NativeFormatsTest, ARequiredIconThatFailsFailsTheAd) {
    auto ad = ZADNativeAppInstallAd::initWithDictionaryOptions(appInstallAd(), {});
    ASSERT_TRUE(ad);
    std::shared_ptr<NSError> failure;
    ad->loadAssetsWithCompletionHandler(
        [&](const std::shared_ptr<NSError>& error) { failure = error; });
    environment.runUntilIdle();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), 11);
}

// A null templateID leaves custom_template_id out altogether. The assets default to an empty list,
// and template_id is fixed at 3.
PlistValue::Dictionary customTemplateAd(PlistValue templateID, PlistValue::Array assets = {}) {
    PlistValue::Dictionary ad{{"type", "native"}, {"template_id", 3}, {"custom_assets", assets}};
    if (!templateID.isNull()) {
        ad["custom_template_id"] = templateID;
    }
    return ad;
}

// The value is a PlistValue so that a test can give a string asset a value that is not text.
PlistValue::Dictionary stringAsset(const std::string& name, PlistValue value) {
    return {{"name", name}, {"type", "string"}, {"string_value", value}};
}

// Both the number 1234 and the text "1234" give the ID "1234", and any text such as "abc" is kept
// as it stands. A boolean, an array or a missing ID makes no ad. Later the ad is valid only for
// request parameters whose custom_template_ids hold its ID as text, and never for absent
// parameters.
TEST_F(NativeFormatsTest, ACustomTemplatesIDIsTextOrANumberValidOnlyWhenAskedFor) {
    const struct {
        PlistValue templateID;
        const char* expected; // null: no ad
    } cases[] = {{1234, "1234"},
                 {"1234", "1234"},
                 {"abc", "abc"},
                 {true, nullptr},
                 {PlistValue::Array{1234}, nullptr},
                 {PlistValue(), nullptr}};
    for (const auto& c : cases) {
        auto ad = ZADNativeCustomTemplateAd::initWithDictionaryOptions(
            customTemplateAd(c.templateID), {});
        // "none" stands in on both sides, so an ad that should not exist compares unequal to any
        // real ID.
        EXPECT_EQ(ad ? ad->templateID() : "none", c.expected ? c.expected : "none")
            << c.templateID.description();
    }
    auto ad = ZADNativeCustomTemplateAd::initWithDictionaryOptions(customTemplateAd(1234), {});
    ASSERT_TRUE(ad);
    const auto asked = [](PlistValue::Array ids) {
        return std::optional<PlistValue::Dictionary>(
            PlistValue::Dictionary{{"format", 3}, {"custom_template_ids", ids}});
    };
    EXPECT_TRUE(ad->hasValidConfigurationForRequestParameters(asked({"99", "1234"})));
    EXPECT_FALSE(ad->hasValidConfigurationForRequestParameters(asked({"99"})));
    EXPECT_FALSE(ad->hasValidConfigurationForRequestParameters(asked({1234})))
        << "the loader asks with text";
    EXPECT_FALSE(ad->hasValidConfigurationForRequestParameters(std::nullopt));
}

// The delegate offers two text IDs, a number and a boolean, and ignores both of its callbacks.
class TemplateIDsDelegate : public ZADNativeCustomTemplateAdLoaderDelegate {
public:
    void adLoaderDidFailToReceiveAdWithError(ZADAdLoader&,
                                             const std::shared_ptr<NSError>&) override {}
    void adLoaderDidReceiveNativeCustomTemplateAd(
        ZADAdLoader&, const std::shared_ptr<ZADNativeCustomTemplateAd>&) override {}
    std::optional<PlistValue::Array> nativeCustomTemplateIDsForAdLoader(ZADAdLoader&) override {
        return PlistValue::Array{"123", "abc", 77, true};
    }
};

// Without a delegate the request carries an empty ID list. With one, text IDs are kept, 77 becomes
// "77" and true is dropped. "abc" is kept but logged as non-numeric, and the boolean is logged as
// "1". "123" is never logged as odd.
TEST_F(NativeFormatsTest, TheTemplateIDsAskedForAreTheDelegatesAsText) {
    auto loader =
        ZADAdLoader::initWithAdUnitIDRootViewControllerAdTypesOptions("unit", nullptr, {"3"}, {});
    EXPECT_EQ(ZADNativeCustomTemplateAd::requestParametersForAdLoader(*loader),
              (PlistValue::Dictionary{{"format", 3}, {"custom_template_ids", PlistValue::Array{}}}))
        << "no delegate, no IDs";
    auto delegate = std::make_shared<TemplateIDsDelegate>();
    loader->setDelegate(delegate);
    CapturedLog log;
    EXPECT_EQ(ZADNativeCustomTemplateAd::requestParametersForAdLoader(*loader),
              (PlistValue::Dictionary{
                  {"format", 3}, {"custom_template_ids", PlistValue::Array{"123", "abc", "77"}}}));
    // Log lines are checked only after the pending tasks run.
    environment.runUntilIdle();
    EXPECT_THAT(log.lines(),
                Contains(HasSubstr("Received non-numeric custom template ID. The template ID "
                                   "may be invalid: abc")));
    EXPECT_THAT(log.lines(), Contains(HasSubstr("Received non-string custom template ID: 1")));
    EXPECT_THAT(log.lines(), Not(Contains(HasSubstr("invalid: 123"))));
}

// Kept are "b", "A" and "c", even though c's value is a number. Dropped are the asset with an
// empty name, the non-object entry, the video asset and the image asset whose image_value is
// empty. Sorting ignores case, so "A" comes before "b", and the description lists the keys in the
// same order.
TEST_F(NativeFormatsTest, ACustomTemplatesKeysAreSortedWithoutRegardToCase) {
    auto ad = ZADNativeCustomTemplateAd::initWithDictionaryOptions(
        customTemplateAd("7", {stringAsset("b", "B"), stringAsset("A", "a"), stringAsset("c", 3),
                               stringAsset("", "no name"), "not an object",
                               PlistValue::Dictionary{{"name", "d"}, {"type", "video"}},
                               PlistValue::Dictionary{{"name", "e"},
                                                      {"type", "image"},
                                                      {"image_value", PlistValue::Dictionary{}}}}),
        {});
    ASSERT_TRUE(ad);
    EXPECT_THAT(ad->availableAssetKeys(), ElementsAre("A", "b", "c"));
    EXPECT_EQ(ad->stringForKey("b"), "B");
    // The key is listed, but a value that is not text gives no string.
    EXPECT_EQ(ad->stringForKey("c"), std::nullopt) << "listed, with no text";
    EXPECT_THAT(ad->description(), HasSubstr(", availableAssetKeys:[A, b, c]>"));
}

// With kMaximumAssetCount + 500 assets, only the first kMaximumAssetCount are kept, in order. So
// "s0" survives and "s<kMaximumAssetCount>", the first one past the limit, is gone. The cut is
// logged once, not once per dropped asset.
TEST_F(NativeFormatsTest, AHugeAssetListIsCutWithOneLogLine) {
    PlistValue::Array assets;
    for (size_t i = 0; i < ZADNativeCustomTemplateAd::kMaximumAssetCount + 500; ++i) {
        assets.push_back(stringAsset("s" + std::to_string(i), "text"));
    }
    CapturedLog log;
    auto ad =
        ZADNativeCustomTemplateAd::initWithDictionaryOptions(customTemplateAd("7", assets), {});
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->availableAssetKeys().size(), ZADNativeCustomTemplateAd::kMaximumAssetCount);
    EXPECT_EQ(ad->stringForKey("s0"), "text");
    EXPECT_EQ(ad->stringForKey("s" + std::to_string(ZADNativeCustomTemplateAd::kMaximumAssetCount)),
              std::nullopt);
    environment.runUntilIdle();
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) {
                                return line.find("Too many custom template assets") !=
                                       std::string::npos;
                            }),
              1);
}

// The ad is placed on a rendered slot, and the fake page that slot opened gets the click scripts.
// The first click sends one script saying a custom handler exists. The second click with a handler
// is logged and dropped while the first is pending, and a click on an unknown key is logged as
// unavailable. No handler runs before the page answers.
TEST_F(NativeFormatsTest, ASecondClickWithAHandlerWaitsForThePagesAnswerToTheFirst) {
    auto ad = ZADNativeCustomTemplateAd::initWithDictionaryOptions(
        customTemplateAd("7", {stringAsset("title", "T")}), {});
    ASSERT_TRUE(ad);
    auto adView = ZADAdView::initWithFrame(CGRectZero);
    auto slot = RenderedSlot::onAdView(adView);
    ad->setSlotAdView(slot, adView);
    auto* page = FakeWebViewEngine::latest();
    ASSERT_TRUE(page);
    std::vector<std::string> ran;
    CapturedLog log;

    ad->performClickOnAssetWithKeyCustomClickHandler("title", [&] { ran.push_back("first"); });
    ad->performClickOnAssetWithKeyCustomClickHandler("title", [&] { ran.push_back("second"); });
    ad->performClickOnAssetWithKeyCustomClickHandler("missing", nullptr);
    environment.runUntilIdle();
    ASSERT_EQ(page->scripts.size(), 1u);
    EXPECT_THAT(page->scripts[0], HasSubstr("\"has_custom_click_handler\":true"));
    EXPECT_THAT(log.lines(), Contains(HasSubstr("Still processing prior click event. This click "
                                                "event will be ignored.")));
    EXPECT_THAT(log.lines(),
                Contains(HasSubstr("Asset is unavailable. Cannot perform click on \"missing\".")));
    EXPECT_THAT(ran, IsEmpty());

    // Both answers arrive, but only "first" runs. The dropped second click was never queued, so
    // the extra answer finds nothing to run.
    page->navigate("zmsg://native/nativeAdCustomClick", UIWebViewNavigationType::Other);
    page->navigate("zmsg://native/nativeAdCustomClick", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    EXPECT_THAT(ran, ElementsAre("first"));

    // Once the first click is answered, a new click is accepted. It sends the second script and
    // runs when the next answer comes.
    ad->performClickOnAssetWithKeyCustomClickHandler("title", [&] { ran.push_back("third"); });
    environment.runUntilIdle();
    page->navigate("zmsg://native/nativeAdCustomClick", UIWebViewNavigationType::Other);
    environment.runUntilIdle();
    EXPECT_THAT(ran, ElementsAre("first", "third"));
    EXPECT_EQ(page->scripts.size(), 2u);
}

} // namespace
