// The font picker's faces and sizes, and the colour picker's wheel and sliders.
#include "editor/widgets/PECircleView.h"
#include "editor/widgets/PEColorPickerView.h"
#include "editor/widgets/PEFontPickerView.h"
#include "editor/widgets/PEPickerDrum.h"
#include "editor/widgets/PEPickerView.h"
#include "platform/graphics/CGImage.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

// Logs, in order, every font the picker hands its delegate, so a test can count the reports and
// compare the last one with the picker's current font.
class SelectedFonts : public PEFontPickerViewDelegate {
public:
    void fontPickerViewDidSelectFont(PEFontPickerView&,
                                     const std::shared_ptr<UIFont>& font) override {
        fonts.push_back(font);
    }
    std::vector<std::shared_ptr<UIFont>> fonts;
};

// The environment is declared before the picker, so it is constructed first, since members are
// initialised in declaration order; the picker is 300 by 160.
class PEFontPickerViewTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
    std::shared_ptr<PEFontPickerView> picker =
        PEFontPickerView::initWithFrame(CGRectMake(0, 0, 300, 160));
};

TEST_F(PEFontPickerViewTest, ListsTheBundledFacesSortedAndStartsOnTheAppsOwnFace) {
    const auto& fonts = picker->fontList();
    ASSERT_FALSE(fonts.empty());
    // Sorted by face name with the default ordering: the projection turns each font into its name
    // before ranges::less compares them.
    EXPECT_TRUE(std::ranges::is_sorted(fonts, {}, [](const auto& f) { return f->fontName(); }));
    for (const auto& font : fonts) {
        EXPECT_EQ(font->pointSize(), 14);
    }
    EXPECT_EQ(picker->font()->fontName(), UIFont::systemFontOfSize(14)->fontName());
    EXPECT_EQ(picker->font()->pointSize(), 14);
}

TEST_F(PEFontPickerViewTest, SetFontPicksTheFaceAndTheFirstSizeLargeEnough) {
    struct Case {
        const char* face;
        double size;
        const char* expectedFace;
        double expectedSize;
    };
    // The sizes list is walked to the first entry at or above the asked size: 15 lands on 16, 14
    // stays 14, 60 clamps to the largest (50) and 1 rises to the smallest (8).
    const Case cases[] = {
        {"DejaVuSerif-Bold", 15, "DejaVuSerif-Bold", 16},
        {"DejaVuSans-Oblique", 14, "DejaVuSans-Oblique", 14},
        // Beyond the largest size: the largest, not a wrap round to the smallest.
        {"DejaVuSansMono", 60, "DejaVuSansMono", 50},
        {"DejaVuSans", 1, "DejaVuSans", 8},
    };
    for (const Case& c : cases) {
        picker->setFont(UIFont::fontWithNameSize(c.face, c.size));
        EXPECT_EQ(picker->font()->fontName(), c.expectedFace) << c.face << " " << c.size;
        EXPECT_EQ(picker->font()->pointSize(), c.expectedSize) << c.face << " " << c.size;
    }
    // A face that is not listed: the first of the list.
    picker->setFontList(
        {UIFont::fontWithNameSize("DejaVuSerif", 14), UIFont::fontWithNameSize("DejaVuSans", 14)});
    // With a list lacking the face, the face falls back to the list's first entry, while the asked
    // size of 20 is what the picker then reports.
    picker->setFont(UIFont::fontWithNameSize("DejaVuSansMono", 20));
    EXPECT_EQ(picker->font()->fontName(), "DejaVuSerif");
    EXPECT_EQ(picker->font()->pointSize(), 20);
}

TEST_F(PEFontPickerViewTest, RowsShowTheSampleOrTheNameInTheirOwnFace) {
    PEPickerView& inner = picker->pickerView();
    // Asks the picker's own row callback for a label with nothing to reuse; component 0 is the
    // faces, component 1 the sizes.
    const auto row = [&](long index, long component) {
        return std::static_pointer_cast<UILabel>(
            picker->pickerViewViewForRowForComponentReusingView(inner, index, component, nullptr));
    };
    const auto first = row(0, 0);
    EXPECT_EQ(first->text(), picker->fontList()[0]->fontName());
    EXPECT_TRUE(first->font()->isEqual(*picker->fontList()[0]));
    picker->setText("Hello");
    EXPECT_EQ(row(1, 0)->text(), "Hello");
    // Row 12 of the sizes drum reads "50", the size the clamping case above settles on for a size
    // beyond the largest.
    EXPECT_EQ(row(12, 1)->text(), "50");
}

TEST_F(PEFontPickerViewTest, HiddenSizesGiveTheFacesTheWholeWidthButStillCount) {
    picker->setFont(UIFont::fontWithNameSize("DejaVuSans", 30));
    picker->setSizeComponentHidden(true);
    // Laid out by hand so the drum frames reflect the hidden size component before they are read.
    picker->pickerView().layoutSubviews();
    const auto& drums = picker->pickerView().drums();
    ASSERT_EQ(drums.size(), 2u);
    EXPECT_EQ(drums[0]->frame(), CGRectMake(0, 0, 300, 160));
    // The size drum's fallback place lies past the clipped edge.
    EXPECT_GE(drums[1]->frame().origin.x, 300);
    EXPECT_TRUE(picker->clipsToBounds());
    EXPECT_EQ(picker->font()->pointSize(), 32);
}

TEST_F(PEFontPickerViewTest, EveryFaceThatPassesTheCentreIsReported) {
    auto delegate = std::make_shared<SelectedFonts>();
    picker->setDelegate(delegate);
    picker->pickerView().layoutSubviews();
    auto& faces = *picker->pickerView().drums()[0];
    const double row = faces.rowHeight();
    // Two rows in a single offset change; the delegate must still hear of each face passing the
    // centre, not just the one it stops on.
    faces.scrollView().setContentOffset(
        CGPointMake(0, faces.scrollView().contentOffset().y + 2 * row));
    ASSERT_EQ(delegate->fonts.size(), 2u);
    // The second report is the face the drum rests on, which is the picker's font afterwards.
    EXPECT_TRUE(delegate->fonts[1]->isEqual(*picker->font()));
}

class ColourChanges : public PEColorPickerViewDelegate {
public:
    void colorPickerViewColorDidChange(PEColorPickerView&,
                                       const std::shared_ptr<UIColor>& color) override {
        colours.push_back(color);
    }
    std::vector<std::shared_ptr<UIColor>> colours;
};

class PEColorPickerViewTest : public ::testing::Test {
protected:
    // Set in the constructor body, where picker and changes already exist, so every test sees
    // reports from its first call.
    PEColorPickerViewTest() { picker->setDelegate(changes); }

    // The marker's centre relative to the wheel's centre, so (0, 0) means the middle of the wheel.
    CGPoint markerOffset() const {
        const auto wheel = picker->hueCircle();
        const CGPoint marker = wheel->circleView()->center();
        return CGPointMake(marker.x - wheel->bounds().size.width / 2,
                           marker.y - wheel->bounds().size.height / 2);
    }

    TaskEnvironment environment;
    std::shared_ptr<PEColorPickerView> picker = PEColorPickerView::init();
    std::shared_ptr<ColourChanges> changes = std::make_shared<ColourChanges>();
    // The ring's radius for a 180-point wheel.
    static constexpr double kRadius = 180 * 0.8 * 0.5;
};

TEST_F(PEColorPickerViewTest, ANewPickerIsBlackAtTheCentreAndAsWideAsItsControls) {
    EXPECT_EQ(picker->frame().size, CGSizeMake(270, 180));
    EXPECT_EQ(markerOffset(), CGPointZero);
    const auto colour = picker->color();
    EXPECT_EQ(colour->red() + colour->green() + colour->blue(), 0);
    EXPECT_EQ(colour->alpha(), 1);
    EXPECT_TRUE(changes->colours.empty());
}

TEST_F(PEColorPickerViewTest, SetColoursPlaceTheMarkerAndSlidersAndReportOnce) {
    struct Case {
        std::shared_ptr<UIColor> colour;
        CGPoint marker;
        float saturation;
        float alpha;
    };
    // The cases show the marker's angle following hue and its distance following brightness:
    // green, hue 1/3 at brightness 1, sits at 72·(cos 120°, sin 120°) ≈ (−36, 62.35); grey 0.5
    // sits 36 out at angle 0; black, brightness 0, sits at the centre. Saturation lives only on
    // the slider.
    const Case cases[] = {
        // Pure green: a third of a turn, on the rim.
        {UIColor::greenColor(),
         {kRadius * std::cos(2 * M_PI / 3), kRadius * std::sin(2 * M_PI / 3)},
         1,
         1},
        // A grey: halfway out at hue 0, no saturation.
        {UIColor::colorWithWhiteAlpha(0.5, 0.4), {kRadius / 2, 0}, 0, 0.4f},
        // Black: the centre, and the saturation slider at full.
        {UIColor::blackColor(), {0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the size check counts only the report from this case's setColor.
        changes->colours.clear();
        picker->setColor(c.colour);
        EXPECT_NEAR(markerOffset().x, c.marker.x, 1e-3);
        EXPECT_NEAR(markerOffset().y, c.marker.y, 1e-3);
        // Exact comparison of slider floats: 0.4f is written as a float literal to match the
        // stored value bit for bit.
        EXPECT_EQ(picker->saturationSlider()->value(), c.saturation);
        EXPECT_EQ(picker->alphaSlider()->value(), c.alpha);
        ASSERT_EQ(changes->colours.size(), 1u);
        EXPECT_NEAR(changes->colours[0]->red(), c.colour->red(), 1e-3);
        EXPECT_NEAR(changes->colours[0]->green(), c.colour->green(), 1e-3);
        EXPECT_NEAR(changes->colours[0]->alpha(), c.colour->alpha(), 1e-6);
    }
}

TEST_F(PEColorPickerViewTest, AFingerBeyondTheRimKeepsTheMarkerOnItAtFullBrightness) {
    const auto wheel = picker->hueCircle();
    // Straight down from the centre, far outside: a quarter turn, on the rim.
    wheel->setCircleViewToPoint(CGPointMake(90, 400));
    EXPECT_NEAR(markerOffset().x, 0, 1e-3);
    EXPECT_NEAR(markerOffset().y, kRadius, 1e-3);
    EXPECT_DOUBLE_EQ(picker->brightnessComponent(), 1);
    EXPECT_NEAR(picker->hueComponent(), 0.25, 1e-6);
    // The marker's fill is the picked colour: a quarter turn is yellow-green.
    const auto colour = picker->color();
    // Hue 90° at full saturation and brightness falls in the 60°–120° sector, where red is 1 −
    // (90/60 − 1) = 0.5, green 1 and blue 0.
    EXPECT_NEAR(colour->red(), 0.5, 1e-3);
    EXPECT_NEAR(colour->green(), 1, 1e-3);
    EXPECT_NEAR(colour->blue(), 0, 1e-3);
}

TEST_F(PEColorPickerViewTest, SlidersChangeSaturationAndAlphaOfThePickedColour) {
    picker->setColor(UIColor::redColor());
    changes->colours.clear();
    picker->saturationSlider()->setValue(0.5f);
    // The value-changed event is sent explicitly, as a dragging finger would, so the picker's
    // slider handler runs and reports.
    picker->saturationSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    picker->alphaSlider()->setValue(0.25f);
    picker->alphaSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    ASSERT_EQ(changes->colours.size(), 2u);
    const auto colour = changes->colours.back();
    // Red at saturation 0.5 and brightness 1 gives red 1 with green and blue at 0.5; only red and
    // green are checked.
    EXPECT_NEAR(colour->red(), 1, 1e-3);
    EXPECT_NEAR(colour->green(), 0.5, 1e-3);
    EXPECT_NEAR(colour->alpha(), 0.25, 1e-6);
    // The wheel's own saturation follows the slider, keeping the two in step.
    EXPECT_EQ(picker->hueCircle()->saturation(), 0.5);
}

// The upright sliders stand over their track pictures: saturation from white at the bottom
// to the fully saturated colour at the top, alpha from a see-through checkerboard to the
// colour; both follow the colour picked.
TEST_F(PEColorPickerViewTest, TheSliderTracksShowTheColoursTheyRunThrough) {
    struct Case {
        std::shared_ptr<UIColor> colour;
        // Shift of the byte in the 0xAARRGGBB pixel; 24 would be alpha.
        int strong; // the channel (16 red, 8 green, 0 blue) the top of the tracks shows
    };
    const Case cases[] = {{UIColor::redColor(), 16},
                          {UIColor::greenColor(), 8},
                          {UIColor::colorWithRedGreenBlueAlpha(0, 0, 1, 1), 0}};
    for (const Case& c : cases) {
        picker->setColor(c.colour);
        UIGraphicsBeginImageContextWithOptions(picker->bounds().size, false, 1);
        ViewRenderer::renderInContext(*picker, UIGraphicsGetCurrentContext());
        const auto shot = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        // Shift first, then mask, since >> binds tighter than &: red 0xffff0000 >> 16 & 0xff gives
        // 255.
        const auto channel = [&](double x, double y, int shift) {
            return int(shot->cgImage()->pixelAt(size_t(x), size_t(y)) >> shift & 0xff);
        };
        // Both sliders are 162 long about y = 90, their thumbs (at 1) at the top.
        const double saturationX = picker->saturationSlider()->center().x;
        const double alphaX = picker->alphaSlider()->center().x;
        for (int shift : {16, 8, 0}) {
            SCOPED_TRACE(std::to_string(c.strong) + " / " + std::to_string(shift));
            // Near the bottom, nearly white.
            EXPECT_GT(channel(saturationX, 162, shift), 230);
            // Towards the top, the colour: its channel full, the others faint.
            if (shift == c.strong) {
                EXPECT_GT(channel(saturationX, 50, shift), 240);
                // A looser bound than the saturation track's 240 for the strong channel at the
                // alpha track's top.
                EXPECT_GT(channel(alphaX, 50, shift), 160);
            } else {
                EXPECT_LT(channel(saturationX, 50, shift), 80);
                EXPECT_LT(channel(alphaX, 50, shift), 80);
            }
        }
        // The alpha track's bottom end: light grey squares where the checkerboard is, and
        // nothing between them.
        std::set<int> greys;
        // Sixteen pixels down the alpha track's bottom end: a pixel with alpha under 20 counts as
        // 0, otherwise its green byte is bucketed by 20, so 11 means green from 220 to 239, a
        // light grey square.
        for (double y = 150; y < 166; ++y) {
            greys.insert(channel(alphaX, y, 24) < 20 ? 0 : channel(alphaX, y, 8) / 20);
        }
        // Both kinds must appear among the sampled pixels, or the track is not a checkerboard
        // there.
        EXPECT_TRUE(greys.count(0)) << "no gap in the checkerboard";
        EXPECT_TRUE(greys.count(11)) << "no light square in the checkerboard";
    }
}

} // namespace
