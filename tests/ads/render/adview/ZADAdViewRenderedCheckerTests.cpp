// Whether an ad view shows more than its background: the share of a picture's pixels that
// are exactly a colour, over pictures of every format the platform makes, and the check
// itself over the scripted engine's page pictures (the real engine's are in the engine
// tests).
#include "ads/render/adview/ZADAdViewRenderedChecker.h"

#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewRenderedCheckerDelegate.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/UIWebView.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/render/ScriptedAdView.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A 10x10 picture of `format` whose first `painted` pixels (row by row) are `ink` and the
// others `paper`, each given as the 32-bit word the format stores (a grey picture takes
// the low byte).
std::shared_ptr<UIImage> picture(CGImagePixelFormat format, int painted, uint32_t ink,
                                 uint32_t paper) {
    const size_t side = 10;
    const size_t bytes = format == CGImagePixelFormat::Gray8 ? 1 : 4;
    const size_t bytesPerRow = side * bytes;
    return UIImage::imageWithCGImage(
        CGImage::createFilled(side, side, format, bytesPerRow, [&](uint8_t* pixels) {
            for (size_t i = 0; i < side * side; ++i) {
                const uint32_t word = static_cast<int>(i) < painted ? ink : paper;
                if (bytes == 1) {
                    pixels[i] = static_cast<uint8_t>(word);
                } else {
                    std::memcpy(pixels + 4 * i, &word, 4);
                }
            }
            return true;
        }));
}

TEST(AdViewRenderedCheckerTest, TheShareOfPixelsThatAreExactlyTheColour) {
    using F = CGImagePixelFormat;
    const auto clear = UIColor::clearColor();
    const auto white = UIColor::whiteColor();
    const struct {
        const char* name;
        std::shared_ptr<UIImage> image;
        std::shared_ptr<UIColor> color;
        double share;
    } cases[] = {
        {"a blank page on transparency", picture(F::ARGB32Premultiplied, 0, 0, 0), clear, 1},
        {"a tenth painted", picture(F::ARGB32Premultiplied, 10, 0xff0000ffu, 0), clear, 0.9},
        {"a painted page", picture(F::ARGB32Premultiplied, 100, 0xff336699u, 0), clear, 0},
        // Premultiplied: a page's faint shadow is no longer the clear background.
        {"barely painted pixels count", picture(F::ARGB32Premultiplied, 50, 0x01000000u, 0), clear,
         0.5},
        {"a colour from bytes", picture(F::ARGB32Premultiplied, 30, 0xff336699u, 0),
         UIColor::colorWithRedGreenBlueAlpha(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1), 0.3},
        {"an opaque picture on white", picture(F::RGB24, 25, 0xff000000u, 0xffffffffu), white,
         0.75},
        {"a grey picture on white", picture(F::Gray8, 40, 0x00, 0xff), white, 0.6},
        // No byte divided by 255 is 0.5: the colour counts as painting rounds it.
        {"a colour between bytes", picture(F::ARGB32Premultiplied, 0, 0, 0xff808080u),
         UIColor::colorWithWhiteAlpha(0.5, 1), 1},
        // Translucent white is painted premultiplied: half-white, half-opaque pixels.
        {"a translucent colour", picture(F::ARGB32Premultiplied, 20, 0xffffffffu, 0x80808080u),
         UIColor::colorWithWhiteAlpha(1, 0.5), 0.8},
        {"its unpremultiplied bytes are another colour",
         picture(F::ARGB32Premultiplied, 0, 0, 0x80ffffffu), UIColor::colorWithWhiteAlpha(1, 0.5),
         0},
        // Neither is ever rendered at once: no colour is the clear a view without one
        // leaves, and a pattern has no one colour to compare, so no share.
        {"no colour is clear", picture(F::ARGB32Premultiplied, 0, 0, 0), nullptr, 1},
        {"no colour, a tenth painted", picture(F::ARGB32Premultiplied, 10, 0xff0000ffu, 0), nullptr,
         0.9},
        {"a pattern has no components", picture(F::ARGB32Premultiplied, 0, 0, 0),
         UIColor::colorWithPatternImage(picture(F::RGB24, 0, 0, 0)),
         std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.image);
        const double share =
            ZADAdViewRenderedChecker::percentOfImageOfColor(c.image.get(), c.color.get());
        if (std::isnan(c.share)) {
            EXPECT_TRUE(std::isnan(share)) << share;
        } else {
            EXPECT_DOUBLE_EQ(share, c.share);
        }
    }
    // No pixels: no share at all, which never counts as rendered.
    EXPECT_TRUE(std::isnan(ZADAdViewRenderedChecker::percentOfImageOfColor(nullptr, clear.get())));
}

class Verdicts : public ZADAdViewRenderedCheckerDelegate {
public:
    void adViewDidRenderContent(ZADAdView&) override { heard.push_back("rendered"); }
    void adViewDidFailToRenderContent(ZADAdView&) override { heard.push_back("not rendered"); }
    std::vector<std::string> heard;
};

class AdViewRenderedCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page starts blank.
        page.engine->pageColor = CGColorMake(0, 0, 0, 0);
        window->addSubview(page.adView);
        checker->setAdView(page.adView);
        checker->setDelegate(verdicts);
    }
    void TearDown() override { window->setHidden(true); }

    // The page paints itself `color` all over, and the picture of it arrives.
    void paint(const CGColor& color) {
        page.engine->pageColor = color;
        page.engine->changeContent(CGSizeMake(320, 50));
        environment.runUntilIdle();
    }

    std::vector<std::string> check() {
        verdicts->heard.clear();
        checker->checkIsContentRenderedInAdView();
        return verdicts->heard;
    }

    TaskEnvironment environment;
    ScriptedAdView page;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<ZADAdViewRenderedChecker> checker = ZADAdViewRenderedChecker::init();
    std::shared_ptr<Verdicts> verdicts = std::make_shared<Verdicts>();
};

TEST_F(AdViewRenderedCheckTest, APageThatPaintedIsRenderedAndABlankOneIsNot) {
    page.adView->loadHTMLStringBaseURL("<p>ad</p>", nullptr);
    page.engine->finishLoad();
    environment.runUntilIdle();
    ASSERT_TRUE(page.adView->webView()->pageSnapshot());
    EXPECT_THAT(check(), ElementsAre("not rendered"));
    // Behind a blank page, no colour or a pattern is no rendering either.
    const auto webView = page.adView->webView();
    const auto background = webView->backgroundColor();
    for (const auto& color :
         {std::shared_ptr<UIColor>(),
          UIColor::colorWithPatternImage(picture(CGImagePixelFormat::RGB24, 0, 0, 0))}) {
        webView->setBackgroundColor(color);
        EXPECT_THAT(check(), ElementsAre("not rendered"));
    }
    webView->setBackgroundColor(background);
    paint(CGColorMake(1, 0, 0, 1));
    EXPECT_THAT(check(), ElementsAre("rendered"));
    // An ad is shown only once it has rendered: hidden, its page is looked at all the same.
    page.adView->setHidden(true);
    EXPECT_THAT(check(), ElementsAre("rendered"));
    // A page that painted itself the colour behind it shows nothing of its own.
    page.adView->setBackgroundColor(UIColor::redColor());
    EXPECT_THAT(check(), ElementsAre("not rendered"));
}

TEST_F(AdViewRenderedCheckTest, AViewWithoutAreaIsNotRenderedAndAGoneViewOrDelegateHearNothing) {
    paint(CGColorMake(1, 0, 0, 1));
    ASSERT_THAT(check(), ElementsAre("rendered"));
    page.adView->setFrame(CGRectMake(0, 0, 0, 50));
    EXPECT_THAT(check(), ElementsAre("not rendered"));

    checker->setDelegate({});
    EXPECT_THAT(check(), IsEmpty());
    checker->setDelegate(verdicts);
    page.adView->removeFromSuperview();
    page.adView.reset();
    EXPECT_THAT(check(), IsEmpty());
}

} // namespace
