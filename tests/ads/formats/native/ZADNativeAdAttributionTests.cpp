// The badge a native ad shows, as the server describes it: defaults, colours, durations,
// text sizes and icons, and the download of the icons with its single answer.
#include "ads/formats/native/ZADNativeAdAttribution.h"

#include "ads/formats/public/ZADNativeAdImage.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The defaulted == compares exact doubles, so expected components must be computed the same way as
// the code under test, e.g. 12 / 255.0.
struct RGBA {
    double r, g, b, a;
    friend bool operator==(const RGBA&, const RGBA&) = default;
};

// If the colour is null or its components cannot be read, a test failure is recorded and all four
// components stay zero.
RGBA componentsOf(const std::shared_ptr<UIColor>& color) {
    RGBA c{};
    EXPECT_TRUE(color && color->getRedGreenBlueAlpha(&c.r, &c.g, &c.b, &c.a));
    return c;
}

std::shared_ptr<ZADNativeAdAttribution> attributionFrom(PlistValue::Dictionary object) {
    return ZADNativeAdAttribution::initWithDictionary(PlistValue(std::move(object)));
}

// Text colour defaults from 0-255 components; the background defaults to an opaque 0.8 grey.
const RGBA kDefaultTextColor{12 / 255.0, 174 / 255.0, 206 / 255.0, 1};
const RGBA kDefaultBackground{0.8, 0.8, 0.8, 1};

// Null, a string and an empty dictionary all give the same defaults: no text, 12 points, 1 s
// animation, 4 s presentation and no icons.
TEST(NativeAdAttributionTest, NoObjectGivesTheDefaults) {
    for (const auto& object :
         {PlistValue(), PlistValue("ad"), PlistValue(PlistValue::Dictionary{})}) {
        const auto attribution = ZADNativeAdAttribution::initWithDictionary(object);
        ASSERT_TRUE(attribution);
        EXPECT_FALSE(attribution->text());
        EXPECT_EQ(attribution->font()->pointSize(), 12);
        EXPECT_EQ(componentsOf(attribution->textColor()), kDefaultTextColor);
        EXPECT_EQ(componentsOf(attribution->backgroundColor()), kDefaultBackground);
        EXPECT_EQ(attribution->iconAnimationDuration(), 1.0);
        EXPECT_EQ(attribution->iconPresentationDuration(), 4.0);
        EXPECT_TRUE(attribution->iconsToLoad().empty());
        EXPECT_TRUE(attribution->icons().empty());
    }
}

// A colour needs numeric r, g and b; a is optional and defaults to 1. Components are divided by
// 255, so g 51 gives 0.2. Values are clamped: r 510 gives 1, g -5 gives 0, a 3 gives 1. A missing
// or non-numeric component, or a non-object colour, falls back to the default for each key.
TEST(NativeAdAttributionTest, ColoursNeedAllThreeComponents) {
    using Colour = PlistValue::Dictionary;
    struct Case {
        const char* name;
        PlistValue colour;
        RGBA text;
        RGBA background;
    };
    const Case cases[] = {
        {"opaque red", Colour{{"r", 255}, {"g", 0}, {"b", 0}}, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {"with alpha",
         Colour{{"r", 0}, {"g", 51}, {"b", 255}, {"a", 0.5}},
         {0, 0.2, 1, 0.5},
         {0, 0.2, 1, 0.5}},
        {"a missing b", Colour{{"r", 255}, {"g", 0}}, kDefaultTextColor, kDefaultBackground},
        {"b not a number", Colour{{"r", 255}, {"g", 0}, {"b", "0"}}, kDefaultTextColor,
         kDefaultBackground},
        {"out of range is clamped",
         Colour{{"r", 510}, {"g", -5}, {"b", 0}, {"a", 3}},
         {1, 0, 0, 1},
         {1, 0, 0, 1}},
        {"not an object", PlistValue("#ff0000"), kDefaultTextColor, kDefaultBackground},
    };
    for (const auto& c : cases) {
        const auto attribution =
            attributionFrom({{"text_color", c.colour}, {"bg_color", c.colour}});
        EXPECT_EQ(componentsOf(attribution->textColor()), c.text) << c.name;
        EXPECT_EQ(componentsOf(attribution->backgroundColor()), c.background) << c.name;
    }
}

// Milliseconds are divided by 1000, so 2500 gives 2.5 s. Values under 50, including zero and
// negatives, are not raised to the floor but fall back to the defaults, as do strings and null. 50
// is the smallest accepted value, giving 0.05 s.
TEST(NativeAdAttributionTest, DurationsAreMillisecondsWithAFloor) {
    struct Case {
        PlistValue milliseconds;
        double animation;
        double presentation;
    };
    const Case cases[] = {
        {20, 1.0, 4.0},   {49, 1.0, 4.0}, {50, 0.05, 0.05},   {2500, 2.5, 2.5},
        {-300, 1.0, 4.0}, {0, 1.0, 4.0},  {"2500", 1.0, 4.0}, {PlistValue(), 1.0, 4.0},
    };
    for (const auto& c : cases) {
        const auto attribution = attributionFrom(
            {{"animation_ms", c.milliseconds}, {"presentation_ms", c.milliseconds}});
        EXPECT_DOUBLE_EQ(attribution->iconAnimationDuration(), c.animation)
            << c.milliseconds.description();
        EXPECT_DOUBLE_EQ(attribution->iconPresentationDuration(), c.presentation)
            << c.milliseconds.description();
    }
}

// A positive size is used as points, so 9 gives 9. Zero, negative or string sizes keep 12, and 1e9
// is capped at 72. A non-string text gives no text.
TEST(NativeAdAttributionTest, TextAndItsSize) {
    const std::pair<PlistValue, double> sizes[] = {
        {9, 9}, {0, 12}, {-4, 12}, {"20", 12}, {1e9, 72}};
    for (const auto& [size, points] : sizes) {
        const auto attribution = attributionFrom({{"text", "Ad"}, {"text_size", size}});
        EXPECT_EQ(attribution->text(), "Ad");
        EXPECT_EQ(attribution->font()->pointSize(), points) << size.description();
    }
    EXPECT_FALSE(attributionFrom({{"text", 5}})->text());
}

// Only http and https images are kept, so file URLs are dropped, and list order is preserved. When
// "images" is present, "image" is ignored even if "images" is not a list. Forty entries are cut
// down to kMaximumImageCount.
TEST(NativeAdAttributionTest, IconsComeFromImagesElseFromTheSingleImage) {
    const auto image = [](const std::string& url) { return PlistValue::Dictionary{{"url", url}}; };
    const auto urlsOf = [](const ZADNativeAdAttribution& attribution) {
        std::vector<std::string> urls;
        for (const auto& icon : attribution.iconsToLoad()) {
            urls.push_back(icon->imageURL()->absoluteString());
        }
        return urls;
    };
    auto attribution = attributionFrom(
        {{"images", PlistValue::Array{image("http://a/1.png"), image("file:///etc/passwd"),
                                      image("https://a/2.png")}},
         {"image", image("http://a/single.png")}});
    EXPECT_EQ(urlsOf(*attribution),
              (std::vector<std::string>{"http://a/1.png", "https://a/2.png"}));
    attribution = attributionFrom({{"image", image("http://a/single.png")}});
    EXPECT_EQ(urlsOf(*attribution), std::vector<std::string>{"http://a/single.png"});
    attribution =
        attributionFrom({{"images", "not a list"}, {"image", image("http://a/single.png")}});
    EXPECT_TRUE(urlsOf(*attribution).empty()) << "the single image only when there is no list";
    attribution = attributionFrom({{"image", image("file:///etc/passwd")}});
    EXPECT_TRUE(urlsOf(*attribution).empty());
    PlistValue::Array many(40, image("http://a/1.png"));
    EXPECT_EQ(urlsOf(*attributionFrom({{"images", many}})).size(),
              ZADNativeAdImage::kMaximumImageCount);
}

// /icon.png serves a valid 3 by 3 PNG of a single pixel value. /bad.png serves bytes that are not
// an image, under an image content type.
class NativeAdAttributionLoadTest : public ::testing::Test {
public:
    void SetUp() override {
        auto png = *UIImagePNGRepresentation(
            UIImage::imageWithCGImage(makeImage(3, 3, CGImagePixelFormat::ARGB32Premultiplied,
                                                [](size_t, size_t) { return 0xffff0000u; })));
        server.server().Get(
            "/icon.png", [png](const httplib::Request&, httplib::Response& response) {
                response.set_content(std::string(png.begin(), png.end()), "image/png");
            });
        server.server().Get("/bad.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("nope", "image/png");
        });
        ASSERT_TRUE(server.start());
    }

    PlistValue icons(const std::vector<std::string>& paths) {
        PlistValue::Array list;
        for (const auto& path : paths) {
            list.push_back(PlistValue::Dictionary{{"url", server.url(path)}});
        }
        return list;
    }

    // Loads and returns every error the handler was called with.
    std::vector<std::shared_ptr<NSError>> load(ZADNativeAdAttribution& attribution) {
        std::vector<std::shared_ptr<NSError>> calls;
        attribution.loadAssetsWithCompletionHandler(
            [&](std::shared_ptr<NSError> error) { calls.push_back(std::move(error)); });
        EXPECT_TRUE(calls.empty()) << "called inside the call";
        environment.runUntilIdle();
        return calls;
    }

    LoopbackServer server;
    TaskEnvironment environment;
};

// Even with nothing to download, the handler is called once, with no error, after the current
// turn.
TEST_F(NativeAdAttributionLoadTest, WithoutIconsItCompletesOnTheNextTurn) {
    const auto attribution = attributionFrom({{"text", "Ad"}});
    const auto calls = load(*attribution);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0]);
}

// Both icons load, and icons() holds both, each with the 3 by 3 image.
TEST_F(NativeAdAttributionLoadTest, IconsBecomeAvailableOnceAllLoaded) {
    const auto attribution = attributionFrom({{"images", icons({"/icon.png", "/icon.png"})}});
    const auto calls = load(*attribution);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0]);
    ASSERT_EQ(attribution->icons().size(), 2u);
    for (const auto& icon : attribution->icons()) {
        ASSERT_TRUE(icon->image());
        EXPECT_EQ(icon->image()->size(), CGSizeMake(3, 3));
    }
}

// One bad icon among good ones, or all bad, gives exactly one call with code 2. icons() stays
// empty, so partly loaded icons are not exposed.
TEST_F(NativeAdAttributionLoadTest, FailingIconsFailTheAttributionOnce) {
    for (const auto& paths : {std::vector<std::string>{"/icon.png", "/bad.png"},
                              std::vector<std::string>{"/bad.png", "/bad.png", "/bad.png"}}) {
        const auto attribution = attributionFrom({{"images", icons(paths)}});
        const auto calls = load(*attribution);
        ASSERT_EQ(calls.size(), 1u) << paths.size();
        ASSERT_TRUE(calls[0]);
        EXPECT_EQ(calls[0]->code(), 2);
        EXPECT_TRUE(attribution->icons().empty());
    }
}

} // namespace
