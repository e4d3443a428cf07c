// The native ad base: which format class an answer selects (type and template ID, as a
// number or as text); the asset books (an ad that loads nothing completes on the next
// turn, an optional image that fails still completes, two required failures fail each
// handler once); the impression sent once; the exact scripts of a click and an impression
// the ad's page is given; the slot's screen events reaching the delegate.
#include "ads/core/ZADSlot.h"
#include "ads/formats/public/ZADNativeAd.h"
#include "ads/formats/public/ZADNativeAdDelegate.h"
#include "ads/formats/public/ZADNativeAppInstallAd.h"
#include "ads/formats/public/ZADNativeContentAd.h"
#include "ads/formats/public/ZADNativeCustomTemplateAd.h"
#include "ads/render/adview/ZADAdView.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/formats/RecordingNativeAdDelegate.h"
#include "tests/support/ads/render/RenderedSlot.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// A 4x4 opaque PNG.
std::string tinyPNG() {
    auto image = UIImage::imageWithCGImage(makeImage(4, 4, CGImagePixelFormat::ARGB32Premultiplied,
                                                     [](size_t, size_t) { return 0xff3366ccu; }));
    // If encoding fails, the route serves an empty body rather than stopping the test.
    const auto data = UIImagePNGRepresentation(image).value_or(std::vector<uint8_t>{});
    return std::string(data.begin(), data.end());
}

// Wraps one ad object as the only element of an "ads" array, the shape the class lookup reads.
PlistValue::Dictionary answerWith(PlistValue::Dictionary ad) {
    return {{"ads", PlistValue::Array{std::move(ad)}}};
}

TEST(NativeAdClassTest, TheTypeAndTemplateIDSelectTheFormatClass) {
    const struct {
        PlistValue type;
        PlistValue templateID;
        const char* expected; // null: none
    } cases[] = {
        {"native", 1, "ZADNativeContentAd"},
        {"native", "1", "ZADNativeContentAd"},
        {"native", 2, "ZADNativeAppInstallAd"},
        {"native", "2", "ZADNativeAppInstallAd"},
        {"native", 2.0, "ZADNativeAppInstallAd"},
        {"native", 3, "ZADNativeCustomTemplateAd"},
        {"native", " 3", "ZADNativeCustomTemplateAd"},
        {"native", 4, nullptr},
        {"native", "two", nullptr},
        {"native", PlistValue(), nullptr},
        {"banner", 2, nullptr},
        {PlistValue(), 2, nullptr},
        {2, 2, nullptr},
    };
    for (const auto& c : cases) {
        PlistValue::Dictionary ad;
        // A null PlistValue in the table means the key is left out, not stored as null.
        if (!c.type.isNull()) {
            ad["type"] = c.type;
        }
        if (!c.templateID.isNull()) {
            ad["template_id"] = c.templateID;
        }
        const auto* cls = ZADNativeAd::classFromAdConfigurationDictionary(answerWith(ad));
        EXPECT_EQ(cls ? cls->className() : "none", c.expected ? c.expected : "none")
            << c.type.description() << " " << c.templateID.description();
    }
    std::shared_ptr<NSError> error;
    // The overload with an error out-parameter fails with code 3. Its message quotes the type and
    // prints the template ID as the number 2 although "2" was given.
    EXPECT_FALSE(ZADNativeAd::classFromAdConfigurationDictionary(
        answerWith({{"type", "banner"}, {"template_id", "2"}}), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "com.zivido.ads.private");
    EXPECT_EQ(error->code(), 3);
    EXPECT_EQ(error->localizedDescription(), "Invalid ad format: \"banner\", 2.");
}

TEST(NativeAdClassTest, OnlyAnObjectFirstInAnAdsArrayIsAnAdObject) {
    const PlistValue::Dictionary ad{{"type", "native"}, {"template_id", 1}};
    // Each of these has no ad object: no "ads", an empty array, a dictionary or string instead of
    // an array, or an array whose first element is not a dictionary.
    const PlistValue::Dictionary answers[] = {
        {},
        {{"ads", PlistValue::Array{}}},
        {{"ads", ad}},
        {{"ads", "native"}},
        {{"ads", PlistValue::Array{"native", ad}}},
    };
    for (const auto& answer : answers) {
        EXPECT_FALSE(ZADNativeAd::firstAdObjectInAdConfigurationDictionary(answer))
            << PlistValue(answer).description();
        EXPECT_FALSE(ZADNativeAd::classFromAdConfigurationDictionary(answer));
    }
    // Only the first element counts; a second element that is not an object is ignored.
    EXPECT_EQ(ZADNativeAd::firstAdObjectInAdConfigurationDictionary(
                  {{"ads", PlistValue::Array{ad, "more"}}}),
              ad);
}

class NativeAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any ad is built, so each ad's page is a fake whose scripts can be read.
        FakeWebViewEngine::install();
        server.server().Get("/picture.png",
                            [](const httplib::Request&, httplib::Response& response) {
                                response.set_content(tinyPNG(), "image/png");
                            });
        server.server().Get("/gone.png", [](const httplib::Request&, httplib::Response& response) {
            // Answers 404 with no body, the failing download used below.
            response.status = 404;
        });
        ASSERT_TRUE(server.start());
    }

    // Loads the ad's assets twice over (two handlers), recording what each heard.
    void loadAssets(ZADNativeAd& ad) {
        // Two handlers on the same ad: each must hear exactly once, and in order.
        for (int handler = 0; handler < 2; ++handler) {
            ad.loadAssetsWithCompletionHandler(
                [this, handler](const std::shared_ptr<NSError>& error) {
                    heard.push_back(
                        std::to_string(handler) + ": " +
                        (error ? std::to_string(error->code()) + " " + error->localizedDescription()
                               : "done"));
                });
        }
    }
    PlistValue image(const std::string& path, bool required = true) {
        // "require" defaults to true, so a call without the flag makes a required image.
        return PlistValue::Dictionary{{"url", server.url(path)}, {"require", required}};
    }

    TaskEnvironment environment;
    TestHome home;
    std::vector<std::string> heard;
    LoopbackServer server;
};

TEST_F(NativeAdTest, AnAdThatLoadsNothingCompletesOnTheNextTurn) {
    // The only asset is a string, so nothing is downloaded, yet both handlers still wait for a
    // later turn.
    auto ad = ZADNativeCustomTemplateAd::initWithDictionaryOptions(
        {{"type", "native"},
         {"template_id", 3},
         {"custom_template_id", "7"},
         {"custom_assets", PlistValue::Array{PlistValue::Dictionary{
                               {"name", "title"}, {"type", "string"}, {"string_value", "Hi"}}}}},
        {});
    ASSERT_TRUE(ad);
    loadAssets(*ad);
    EXPECT_TRUE(heard.empty()) << "never inside the call";
    environment.runUntilIdle();
    EXPECT_THAT(heard, ElementsAre("0: done", "1: done"));
}

TEST_F(NativeAdTest, AnOptionalImageThatFailsStillCompletes) {
    // Both images are marked required in their objects and both get 404. The content ad still
    // completes and leaves images() empty, so for these fields a failed download does not fail the
    // load.
    auto ad = ZADNativeContentAd::initWithDictionaryOptions(
        {{"type", "native"},
         {"template_id", 1},
         {"headline", "H"},
         {"body", "B"},
         {"secondary_image", image("/gone.png")},
         {"images", PlistValue::Array{image("/gone.png")}}},
        {});
    ASSERT_TRUE(ad);
    loadAssets(*ad);
    environment.runUntilIdle();
    EXPECT_THAT(heard, ElementsAre("0: done", "1: done"));
    EXPECT_TRUE(ad->images().empty());
}

TEST_F(NativeAdTest, TwoRequiredFailuresFailEachHandlerOnce) {
    // Two required images fail and one optional image loads.
    auto ad = ZADNativeCustomTemplateAd::initWithDictionaryOptions(
        {{"type", "native"},
         {"template_id", 3},
         {"custom_template_id", "7"},
         {"custom_assets",
          PlistValue::Array{
              PlistValue::Dictionary{
                  {"name", "a"}, {"type", "image"}, {"image_value", image("/gone.png")}},
              PlistValue::Dictionary{
                  {"name", "b"}, {"type", "image"}, {"image_value", image("/gone.png")}},
              PlistValue::Dictionary{{"name", "c"},
                                     {"type", "image"},
                                     {"image_value", image("/picture.png", false)}}}}},
        {});
    ASSERT_TRUE(ad);
    loadAssets(*ad);
    environment.runUntilIdle();
    // Each handler hears code 11 once, not once per failed asset.
    EXPECT_THAT(heard, ElementsAre("0: 11 Failed to load a required asset.",
                                   "1: 11 Failed to load a required asset."));
    // Only the asset that loaded is listed; the failed ones are dropped.
    EXPECT_THAT(ad->availableAssetKeys(), ElementsAre("c"));
}

TEST_F(NativeAdTest, TheImpressionAndClicksReachTheAdsPageAsExactScripts) {
    const PlistValue::Dictionary object{
        {"type", "native"}, {"template_id", 1}, {"headline", "H"}, {"body", "B"}};
    auto ad = ZADNativeContentAd::initWithDictionaryOptions(object, {});
    ASSERT_TRUE(ad);
    auto adView = ZADAdView::initWithFrame(CGRectZero);
    auto slot = RenderedSlot::onAdView(adView);
    ad->setSlotAdView(slot, adView);
    auto* page = FakeWebViewEngine::latest();
    ASSERT_TRUE(page);
    // Drains the queue, then takes the scripts with std::exchange, so each check sees only what
    // was sent since the last one.
    const auto sent = [&] {
        environment.runUntilIdle();
        return std::exchange(page->scripts, {});
    };
    // The ad object serialised with keys in sorted order, exactly as it must appear inside both
    // scripts.
    const std::string adJSON = R"({"body":"B","headline":"H","template_id":1,"type":"native"})";

    ad->recordImpression();
    // The second call sends nothing: the one-script expectation below proves it.
    ad->recordImpression();
    EXPECT_TRUE(ad->hasRecordedImpression());
    EXPECT_THAT(sent(),
                ElementsAre(ZADAdView::JSCommandForAsynchronousScript(
                    "zivido.rozu.nativeAds.handleImpressionPing({\"ad\":" + adJSON + "})")));

    // The environment's keys are merged at the top level beside "ad" and "click", and the click
    // names the asset and gives the template as a string.
    ad->performClickOnViewAssetNameEnvironment(nullptr, "headline",
                                               PlistValue::Dictionary{{"x", 1}});
    EXPECT_THAT(
        sent(),
        ElementsAre(ZADAdView::JSCommandForAsynchronousScript(
            "zivido.rozu.nativeAds.handleClickZmsg({\"ad\":" + adJSON +
            R"(,"click":{"asset":"headline","sdk_version":"7.8.1","template":"1"},"x":1}))")));

    // With no asset name no script is queued at all.
    ad->performClickOnViewAssetNameEnvironment(nullptr, std::nullopt, std::nullopt);
    EXPECT_TRUE(sent().empty()) << "a tap on no asset says nothing to the page";
}

TEST_F(NativeAdTest, TheSlotsScreenEventsReachTheDelegate) {
    auto ad = ZADNativeContentAd::initWithDictionaryOptions(
        {{"type", "native"}, {"template_id", 1}, {"headline", "H"}, {"body", "B"}}, {});
    ASSERT_TRUE(ad);
    auto adView = ZADAdView::initWithFrame(CGRectZero);
    auto slot = RenderedSlot::onAdView(adView);
    ad->setSlotAdView(slot, adView);
    auto delegate = std::make_shared<RecordingNativeAdDelegate>();
    ad->setDelegate(delegate);
    // The slot's event delegate is the ad itself, which passes each screen event on to its own
    // delegate.
    auto events = slot->adEventDelegate();
    ASSERT_EQ(events.get(), ad.get());
    events->slotWillPresentScreen(*slot);
    events->slotWillDismissScreen(*slot);
    events->slotDidDismissScreen(*slot);
    events->slotWillLeaveApplication(*slot);
    environment.runUntilIdle();
    // The four events reach the delegate in the order the slot sent them.
    EXPECT_THAT(delegate->heard,
                ElementsAre("will present", "will dismiss", "did dismiss", "will leave"));
}

} // namespace
