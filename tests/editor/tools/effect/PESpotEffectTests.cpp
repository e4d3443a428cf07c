/*
 * Tests the spot effect over a 320 x 240 picture rectangle inside a picture area placed in a real
 * window, so that injected touches reach the effect's container view. Tap, drag and pinch gestures
 * set the normalised spot position X and Y and the size R. The tests check those values, the ring
 * view's frame and centre, and how many times the delegate is asked for a preview. The ring's
 * delayed fade is stepped on the environment's clock, and the rendered output is read back pixel
 * by pixel.
 */
#include "editor/tools/effect/PESpotEffect.h"

#include "editor/tools/effect/PEEffectDelegate.h"
#include "editor/tools/effect/PESpotCircle.h"
#include "harness/TouchInjector.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts delegate notifications so that each test can check how many previews a gesture asked for:
// one per tap, pinch or finished drag.
class SpotRecorder : public PEEffectDelegate {
public:
    void effectParameterDidChange(PEEffectBase&) override { ++changes; }
    int changes = 0;
};

// The spot effect over a 320 x 240 picture at (0, 20) of a picture area at (0, 64) of a
// 320 x 568 window: the picture spans window rows 84 to 324.
class PESpotEffectTest : public ::testing::Test {
protected:
    // The area has to be in a key, visible window before touches are injected, and the delegate is
    // set before the environment drains, so that no notification is lost.
    PESpotEffectTest() {
        UIScreen::configureMainScreen(CGSizeMake(320, 568), 2);
        window->addSubview(area);
        window->makeKeyAndVisible();
        effect = PESpotEffect::alloc();
        effect->initWithSuperViewImageViewFrameToolInfo(area, CGRectMake(0, 20, 320, 240), nullptr);
        effect->setDelegate(recorder);
        environment.runUntilIdle();
    }
    // The area sits 64 points down and the picture 20 points further, so picture row 0 is window
    // row 84, and inPicture(80, 60) is window point (80, 144).
    static CGPoint inPicture(double x, double y) { return CGPointMake(x, 84 + y); }

    // With manual queues, background tasks wait until the environment is told to run them.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 568));
    std::shared_ptr<UIView> area = UIView::initWithFrame(CGRectMake(0, 64, 320, 424));
    std::shared_ptr<SpotRecorder> recorder = std::make_shared<SpotRecorder>();
    std::shared_ptr<PESpotEffect> effect;
};

TEST_F(PESpotEffectTest, TheRingStartsCentredAtOnePointTwoTimesTheSpot) {
    const auto container = effect->containerView();
    EXPECT_EQ(container->superview(), area);
    EXPECT_TRUE(CGRectEqualToRect(container->frame(), CGRectMake(0, 20, 320, 240)));
    EXPECT_EQ(container->gestureRecognizers().size(), 3u);
    const auto ring = effect->circleView();
    EXPECT_EQ(ring->superview(), container);
    // 240 x (0.5 + 0.1) x 1.2.
    EXPECT_FLOAT_EQ(ring->frame().size.width, 172.8f);
    EXPECT_FLOAT_EQ(ring->frame().size.height, 172.8f);
    EXPECT_TRUE(CGPointEqualToPoint(ring->center(), CGPointMake(160, 120)));

    // Cleanup detaches the container from the picture area.
    effect->cleanup();
    EXPECT_EQ(container->superview(), nullptr);
}

TEST_F(PESpotEffectTest, ATapMovesTheSpotAndAsksForOnePreview) {
    ASSERT_TRUE(TouchInjector::tapAt(inPicture(80, 60)));
    // A tap at picture point (80, 60) gives 80 / 320 = 0.25 across and 60 / 240 = 0.25 down.
    EXPECT_DOUBLE_EQ(effect->X(), 0.25);
    EXPECT_DOUBLE_EQ(effect->Y(), 0.25);
    EXPECT_TRUE(CGPointEqualToPoint(effect->circleView()->center(), CGPointMake(80, 60)));
    EXPECT_EQ(recorder->changes, 1);
}

// The drag ends at picture row 400, past the picture's bottom at 240, so Y is clamped to 1 while X
// is 300 / 320 = 0.9375.
TEST_F(PESpotEffectTest, ADragPinsTheSpotToTheEdgeAndAsksOnlyWhenReleased) {
    bool ended = false;
    ASSERT_TRUE(TouchInjector::performAsync(
        TouchGesture::drag(inPicture(160, 120), inPicture(300, 400), 0.5), [&] { ended = true; }));
    // Halfway through the 0.5 s drag the spot has already moved, but no preview has been asked for
    // yet.
    environment.fastForwardMainLoopBy(0.25);
    EXPECT_FALSE(ended);
    EXPECT_GT(effect->X(), 0.5);
    EXPECT_EQ(recorder->changes, 0);
    environment.fastForwardMainLoopBy(0.5);
    ASSERT_TRUE(ended);
    EXPECT_NEAR(effect->X(), 300.0 / 320, 1e-9);
    EXPECT_EQ(effect->Y(), 1);
    EXPECT_EQ(recorder->changes, 1);
}

// Each case pinches from one finger spread to another; the ring diameter is 240 x (R + 0.1) x 1.2,
// so R = 0 gives 28.8 and R = 1 gives 316.8.
TEST_F(PESpotEffectTest, APinchSizesTheSpotWithinItsBounds) {
    const struct {
        double from, to;
        double size;
        float ringDiameter;
    } cases[] = {
        // As far in as it goes: 0.12 of the shorter side; as far out: 1.32.
        {100, 10, 0, 28.8f},
        {10, 400, 1, 316.8f},
        // Halving from 0.5: (0.6 x 0.5) - 0.1.
        {200, 100, 0.2, 86.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // Each pinch starts from the middle size, on a new effect.
        const int before = recorder->changes;
        ASSERT_TRUE(TouchInjector::pinch(inPicture(160, 120), c.from, c.to, 0.3));
        EXPECT_NEAR(effect->R(), c.size, 1e-6);
        EXPECT_FLOAT_EQ(effect->circleView()->frame().size.width, c.ringDiameter);
        EXPECT_EQ(recorder->changes, before + 1);
        // A fresh effect restores the middle size of 0.5, since each case's expected size assumes
        // that start.
        effect->cleanup();
        effect = PESpotEffect::alloc();
        effect->initWithSuperViewImageViewFrameToolInfo(area, CGRectMake(0, 20, 320, 240), nullptr);
        effect->setDelegate(recorder);
    }
}

TEST_F(PESpotEffectTest, TheRingFadesASecondAfterTheLastChange) {
    const auto ring = effect->circleView();
    // After two seconds the fade scheduled at setup has run; clearing the records keeps that
    // animation out of the checks below.
    environment.fastForwardBy(2);
    EXPECT_EQ(ring->alpha(), 0);
    UIViewAnimation::clearRecords();

    // Redrawing shows the ring at full alpha and schedules a fade one second later. The second
    // redraw at 0.6 s replaces the pending one, so the fade lands at about 1.6 s rather than 1.0
    // s.
    effect->drawCircleView();
    EXPECT_EQ(ring->alpha(), 1);
    environment.fastForwardBy(0.6);
    effect->drawCircleView();
    environment.fastForwardBy(0.6);
    // The first change's fade was dropped; the second's is still waiting.
    EXPECT_EQ(ring->alpha(), 1);
    EXPECT_TRUE(UIViewAnimation::records().empty());
    environment.fastForwardBy(0.5);
    EXPECT_EQ(ring->alpha(), 0);
    ASSERT_EQ(UIViewAnimation::records().size(), 1u);
    EXPECT_EQ(UIViewAnimation::records()[0].duration, 0.2);
    EXPECT_EQ(UIViewAnimation::records()[0].options, UIViewAnimationOptionAllowUserInteraction);
}

// Each case taps the spot and renders a grey image, checking that the output is 60 x 40 pixels at
// scale 1. The spot pixel keeps its value, a far pixel turns black, and brightness falls off
// between them.
TEST_F(PESpotEffectTest, TheRenderDarkensAwayFromTheSpot) {
    // 60 x 40 pixels of grey at scale 2 (30 x 20 points). Size 0.5: the vignette's radius
    // is 0.3 of the shorter side (12 pixels): untouched within 6, black beyond 18.
    const auto grey = UIImage::imageWithCGImageScaleOrientation(
        makeImage(60, 40, CGImagePixelFormat::ARGB32Premultiplied,
                  [](size_t, size_t) { return 0xff808080u; }),
        2, UIImageOrientation::Up);
    const struct {
        const char* where;
        CGPoint tap;
        CGPoint untouched, black;
    } cases[] = {
        {"centre", inPicture(160, 120), CGPointMake(30, 20), CGPointMake(2, 2)},
        // The top left quarter: the picture's top, not the engine's (y up) bottom.
        {"top left", inPicture(80, 60), CGPointMake(15, 10), CGPointMake(50, 35)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(TouchInjector::tapAt(c.tap));
        const auto output = effect->applyEffect(grey);
        ASSERT_TRUE(output);
        EXPECT_EQ(output->scale(), 1);
        EXPECT_EQ(output->cgImage()->width(), 60u);
        EXPECT_EQ(output->cgImage()->height(), 40u);
        const CGImage& pixels = *output->cgImage();
        EXPECT_EQ(pixels.pixelAt(c.untouched.x, c.untouched.y), 0xff808080u);
        EXPECT_EQ(pixels.pixelAt(c.black.x, c.black.y), 0xff000000u);
        // Darker step by step on the way out.
        uint32_t last = 0xff;
        for (double d = 0; d <= 20; d += 4) {
            // The low byte of an ARGB pixel is blue; for grey it stands for the whole level. Steps
            // of 4 out to 20 stay inside the 60-pixel width for both cases.
            const uint32_t level = pixels.pixelAt(c.untouched.x + d, c.untouched.y) & 0xff;
            EXPECT_LE(level, last) << d;
            last = level;
        }
    }
}

} // namespace
