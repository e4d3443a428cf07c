/*
 * Tests the adjustment tool in two layers. The first is the static filter that maps a picture and
 * a saturation, brightness and contrast setting to a new picture, checked pixel by pixel against a
 * colour ramp. The second is the tool as opened by a fake editor host. The fixture holds the
 * global thread pool's tasks until a test runs them, so each test can count queued previews, move
 * sliders while one is pending, and then run or discard that work. Layout checks read the sliders
 * and their rounded containers back from the host's view, and Back must detach them and reset the
 * host's zoom once.
 */
#include "editor/tools/adjustment/PEAdjustmentTool.h"

#include "editor/PEImageToolInfo.h"
#include "platform/base/NSThread.h"
#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSError.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UISlider.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/editor/FakeImageToolHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

namespace {

// 16 x 12 opaque pixels: red across, green down, blue fixed, so that every channel takes
// many values.
std::shared_ptr<UIImage> rampPicture() {
    return UIImage::imageWithCGImage(
        makeImage(16, 12, CGImagePixelFormat::ARGB32Premultiplied, [](size_t x, size_t y) {
            // For example, x = 3 and y = 2 give red 48 (0x30), green 40 (0x28) and blue 0x60, so
            // the pixel is 0xff302860; being opaque, premultiplying leaves it unchanged.
            return 0xff000000u | uint32_t(x * 16) << 16 | uint32_t(y * 20) << 8 | 0x60u;
        }));
}

int channel(uint32_t pixel, int shift) {
    // Shift 16 reads red, 8 reads green and 0 reads blue.
    return int(pixel >> shift & 0xff);
}

int luma(uint32_t pixel) {
    // The weights sum to 256, so the shift yields a weighted mean from 0 to 255. White stays 255,
    // and the pixel 0xff302860 gives 12480 >> 8 = 48.
    return (77 * channel(pixel, 16) + 150 * channel(pixel, 8) + 29 * channel(pixel, 0)) >> 8;
}

TEST(PEAdjustmentToolChainTest, NeutralSettingsGiveTheInputBackAndEachEndDoesWhatItSays) {
    auto picture = rampPicture();
    const std::vector<uint32_t> input = pixelsOf(*picture->cgImage());

    // Default Settings must be an exact identity, not merely a close one.
    auto neutral = PEAdjustmentTool::filteredImage(picture, {});
    ASSERT_TRUE(neutral);
    EXPECT_EQ(pixelsOf(*neutral->cgImage()), input);

    // Each setting at an end of its slider, against the input, pixel by pixel.
    const struct {
        const char* what;
        PEAdjustmentTool::Settings settings;
        std::function<bool(uint32_t in, uint32_t out)> holds;
    } cases[] = {
        {"saturation 0 is grey",
         {0, 0, 1},
         [](uint32_t, uint32_t out) {
             // A tolerance of one level allows for rounding when the three channels are made
             // equal.
             return std::abs(channel(out, 16) - channel(out, 8)) <= 1 &&
                    std::abs(channel(out, 8) - channel(out, 0)) <= 1;
         }},
        {"saturation 2 spreads the channels (unless one clips)",
         {2, 0, 1},
         [](uint32_t in, uint32_t out) {
             // A clipped channel can narrow the spread, so any pixel with a channel at 0 or 255
             // passes without the spread check.
             for (int shift : {0, 8, 16}) {
                 if (channel(out, shift) == 0 || channel(out, shift) == 255) {
                     return true;
                 }
             }
             // Only the red–blue distance is compared; in the ramp, blue is fixed while red
             // varies.
             return std::abs(channel(out, 16) - channel(out, 0)) >=
                    std::abs(channel(in, 16) - channel(in, 0));
         }},
        {"brightness -1 (exposure -2) darkens",
         {1, -1, 1},
         [](uint32_t in, uint32_t out) {
             return luma(out) <= luma(in) && (luma(in) < 8 || luma(out) < luma(in));
         }},
        {"brightness 1 (exposure +2) brightens",
         {1, 1, 1},
         [](uint32_t in, uint32_t out) {
             return luma(out) >= luma(in) && (luma(in) > 247 || luma(out) > luma(in));
         }},
        {"contrast 1.5 (power 2.25) darkens the middle",
         {1, 0, 1.5},
         [](uint32_t in, uint32_t out) { return luma(out) <= luma(in); }},
        {"contrast 0.5 (power 0.25) lifts the middle",
         {1, 0, 0.5},
         [](uint32_t in, uint32_t out) { return luma(out) >= luma(in); }},
    };
    for (const auto& c : cases) {
        auto out = PEAdjustmentTool::filteredImage(picture, c.settings);
        ASSERT_TRUE(out) << c.what;
        const std::vector<uint32_t> output = pixelsOf(*out->cgImage());
        ASSERT_EQ(output.size(), input.size()) << c.what;
        // Every end of a slider must change at least one pixel, so a filter that ignored a setting
        // would fail here.
        EXPECT_NE(output, input) << c.what;
        for (size_t i = 0; i < input.size(); ++i) {
            // ASSERT stops at the first failing pixel, so each case reports one pixel at most.
            ASSERT_TRUE(c.holds(input[i], output[i]))
                << c.what << " at pixel " << i << ": " << std::hex << input[i] << " -> "
                << output[i];
        }
    }
    // A null picture yields no image rather than a blank one.
    EXPECT_FALSE(PEAdjustmentTool::filteredImage(nullptr, {}));
}

// The tool opened by a stand-in for the editor screen on the ramp picture, its background
// work held until the test runs it.
class PEAdjustmentToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The real slider thumbs, from the app's bundle.
        NSBundle::setMainBundlePath(MP_TEST_BUNDLE_DIR);
        auto entry = PEImageToolInfo::toolInfoForToolClass("PEAdjustmentTool");
        ASSERT_TRUE(entry);
        // The host opens the tool from its catalogue entry, as the editor would.
        tool = std::dynamic_pointer_cast<PEAdjustmentTool>(host->openTool(entry));
        ASSERT_TRUE(tool);
    }
    // Under manual queues, this counts work posted to the pool but not yet run: for these tests,
    // the pending preview.
    static size_t held() { return GlobalThreadPool::shared().pendingTaskCount(); }
    void move(const std::shared_ptr<UISlider>& slider, float value) {
        slider->setValue(value);
        // Setting the value alone fires no action; sending ValueChanged is what makes the tool
        // react as it would to a drag.
        slider->sendActionsForControlEvents(UIControlEventValueChanged);
    }

    // Declared first, so the manual queues exist before the host and tool are built and outlive
    // them on teardown.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    std::shared_ptr<UIImage> picture = rampPicture();
    std::shared_ptr<FakeImageToolHost> host = FakeImageToolHost::withImage(picture);
    std::shared_ptr<PEAdjustmentTool> tool;
};

TEST_F(PEAdjustmentToolTest, SlidersStandWhereTheScreenPutsThem) {
    // The stand-in's screen: 320 wide, its menu's top at 488.
    const double pi = std::numbers::pi;
    const struct {
        const char* what;
        std::shared_ptr<UISlider> slider;
        float value, minimum, maximum;
        CGPoint centre;
        double rotation;
    } cases[] = {
        {"saturation", tool->saturationSlider(), 1, 0, 2, CGPointMake(160, 458), 0},
        // Centred 150 above the top of the saturation container (458 - 17.5).
        {"brightness", tool->brightnessSlider(), 0, -1, 1, CGPointMake(20, 290.5), -pi / 2},
        {"contrast", tool->contrastSlider(), 1, 0.5, 1.5, CGPointMake(300, 290.5), -pi / 2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.slider) << c.what;
        EXPECT_EQ(c.slider->value(), c.value) << c.what;
        EXPECT_EQ(c.slider->minimumValue(), c.minimum) << c.what;
        EXPECT_EQ(c.slider->maximumValue(), c.maximum) << c.what;
        EXPECT_TRUE(c.slider->isContinuous()) << c.what;
        // A 10-point inset on each side: 10 + 240 + 10 fills the 260-wide container.
        EXPECT_EQ(c.slider->frame(), CGRectMake(10, 0, 240, 35)) << c.what;
        auto container = c.slider->superview();
        ASSERT_TRUE(container) << c.what;
        EXPECT_EQ(container->superview(), host->view()) << c.what;
        EXPECT_EQ(container->bounds(), CGRectMake(0, 0, 260, 35)) << c.what;
        // Half the 35-point height, so the container's ends are round.
        EXPECT_EQ(container->layer()->cornerRadius(), 17.5) << c.what;
        EXPECT_NEAR(container->center().x, c.centre.x, 1e-4) << c.what;
        EXPECT_NEAR(container->center().y, c.centre.y, 1e-4) << c.what;
        // atan2(b, a) recovers the container's rotation angle. The two side sliders stand upright,
        // at x = 20 and 300, symmetric about the screen's centre at 160.
        EXPECT_NEAR(std::atan2(container->transform().b, container->transform().a), c.rotation,
                    1e-9)
            << c.what;
        auto thumb = c.slider->thumbImageForState(UIControlStateNormal);
        ASSERT_TRUE(thumb) << c.what;
        EXPECT_EQ(thumb->size(), CGSizeMake(28, 28)) << c.what;
        EXPECT_EQ(c.slider->thumbImageForState(UIControlStateHighlighted), thumb) << c.what;
    }
    EXPECT_EQ(host->fixZoomCalls, 1);
    // The previews' copy is the image view's size.
    EXPECT_EQ(tool->thumbnailImage()->size(), CGSizeMake(320, 424));

    host->back(*tool);
    for (const auto& c : cases) {
        // Each slider must leave both the window and its container's tree.
        EXPECT_FALSE(c.slider->window() || c.slider->superview()) << c.what;
    }
    EXPECT_EQ(host->view()->subviews().size(), 2u) << "only the screen's own views stay";
    EXPECT_EQ(host->resetZoomCalls, 1);
}

TEST_F(PEAdjustmentToolTest, AnAssetNamedByTheHostReplacesTheToolsOwnThumb) {
    // Closes the fixture's tool first, so only one adjustment tool's views are on the host.
    host->back(*tool);
    auto entry = PEImageToolInfo::toolInfoForToolClass("PEAdjustmentTool");
    (*entry->optionalInfo())["contrastIconAssetsName"] = "AD.png";
    auto other = std::dynamic_pointer_cast<PEAdjustmentTool>(host->openTool(entry));
    ASSERT_TRUE(other);
    auto appImage = UIImage::imageNamed("AD.png");
    ASSERT_TRUE(appImage);
    // Sizes are compared because the test cannot rely on the tool holding the same image object as
    // imageNamed returns.
    EXPECT_EQ(other->contrastSlider()->thumbImageForState(UIControlStateNormal)->size(),
              appImage->size());
    // The empty names keep the tool's own.
    EXPECT_EQ(other->brightnessSlider()->thumbImageForState(UIControlStateNormal)->size(),
              CGSizeMake(28, 28));
    host->back(*other);
}

TEST_F(PEAdjustmentToolTest, AMoveWhileAPreviewRendersStartsNoSecondOneAndALatePreviewIsDropped) {
    move(tool->brightnessSlider(), -1);
    // The first move queues one preview task.
    EXPECT_EQ(held(), 1u);
    move(tool->brightnessSlider(), 1);
    move(tool->saturationSlider(), 0);
    // Both later moves arrive while that task is still queued, so neither posts another.
    EXPECT_EQ(held(), 1u) << "a preview is running: the moves are dropped";

    environment.runUntilIdle();
    auto shown = host->imageView()->image();
    ASSERT_NE(shown, picture);
    // The preview of the first move (brightness -1), on the image view's copy.
    EXPECT_EQ(shown->size(), CGSizeMake(320, 424));
    // At a point inside the 320 × 424 copy, the shown preview is darker than the tool's thumbnail,
    // as brightness −1 requires.
    EXPECT_LT(luma(shown->cgImage()->pixelAt(300, 400)),
              luma(tool->thumbnailImage()->cgImage()->pixelAt(300, 400)));

    // Free again: the next move previews; after Back its picture never reaches the view.
    move(tool->contrastSlider(), 1.2f);
    // The earlier preview has finished, so this move queues a new one.
    EXPECT_EQ(held(), 1u);
    host->back(*tool);
    environment.runUntilIdle();
    // Back comes before the queued preview runs, so the host's original picture must stay shown.
    EXPECT_EQ(host->imageView()->image(), picture);
}

TEST_F(PEAdjustmentToolTest, OkRendersTheFullPictureWithTheValuesAtThatMoment) {
    // Only the value is set and no action is sent, so no preview is queued; Ok must still read
    // this value.
    tool->saturationSlider()->setValue(0);
    std::vector<std::shared_ptr<UIImage>> answers;
    tool->executeWithCompletionBlock([&](std::shared_ptr<UIImage> image,
                                         std::shared_ptr<NSError> error,
                                         std::shared_ptr<NSObject>) {
        EXPECT_FALSE(error);
        EXPECT_TRUE(NSThread::isMainThread());
        answers.push_back(image);
    });
    // The completion is not called synchronously; it arrives only once the queued work runs.
    EXPECT_TRUE(answers.empty());
    environment.runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    // The result is the full-size picture filtered with saturation 0, not the screen-sized copy
    // used for previews.
    EXPECT_EQ(pixelsOf(*answers[0]->cgImage()),
              pixelsOf(*PEAdjustmentTool::filteredImage(picture, {0, 0, 1})->cgImage()));
}

} // namespace
