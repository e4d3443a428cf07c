/*
 * Tests the resize tool and its panel. The panel tests cover the width and height fields, the
 * chain button that keeps the proportion, the size limit and the filter on typed characters. The
 * keyboard tests put the panel in a window and type through the shared keyboard. The tool tests
 * open the whole tool through a fake host and check the preset strip, the switch, OK's answers and
 * the options. Panel tests build a bare panel with panelFor and read both fields through sides;
 * tool tests must call PEResizeToolTest::open first, since it sets picture, host and tool.
 */
#include "editor/tools/resize/PEResizeTool.h"

#include "editor/PEImageToolInfo.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/categories/UIView+PEImageToolInfo.h"
#include "editor/tools/resize/_PEResizePanel.h"
#include "harness/TouchInjector.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Pixels.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/editor/DistinctPicture.h"
#include "tests/support/editor/FakeImageToolHost.h"
#include "tests/support/editor/ToolAnswer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using Sides = std::pair<std::string, std::string>;

// The panel gets a 320 x 424 frame at y 64 and no tool; the default limit of 3200 is the one the
// first tests' numbers assume. The limit is set only after construction, so the expected starting
// fields mean setLimitSize itself refits the sides already shown.
std::shared_ptr<_PEResizePanel> panelFor(CGSize picture, double limit = 3200) {
    auto panel = _PEResizePanel::initWithFrameOriginalSizeTool(CGRectMake(0, 64, 320, 424), picture,
                                                               nullptr);
    panel->setLimitSize(limit);
    return panel;
}

// Reads the field texts rather than imageSize, so an emptied field shows as "" and the comparison
// covers what is displayed.
Sides sides(const _PEResizePanel& panel) {
    return {panel.fieldW()->text(), panel.fieldH()->text()};
}

// Worked case: 4000 x 3000 under 3200 has its width held to 3200 and its height scaled to 3000 *
// 3200 / 4000 = 2400. For 4000 x 1 the height would be 0.8, which is kept at 1. For 640 x 480
// nothing passes the limit, so it is unchanged.
TEST(PEResizePanelTest, StartsAtThePictureSizeWithItsLargerSideHeldToTheLimit) {
    const struct {
        CGSize picture;
        Sides expected;
    } cases[] = {
        {CGSizeMake(4000, 3000), {"3200", "2400"}},
        {CGSizeMake(3000, 4000), {"2400", "3200"}},
        {CGSizeMake(640, 480), {"640", "480"}},
        {CGSizeMake(4000, 1), {"3200", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.first + " x " + c.expected.second);
        auto panel = panelFor(c.picture);
        EXPECT_EQ(sides(*panel), c.expected);
        EXPECT_TRUE(panel->chainBtn()->isSelected());
        // imageSize must agree with the field texts parsed as numbers, so the panel's size and its
        // display cannot drift apart.
        EXPECT_EQ(panel->imageSize(),
                  CGSizeMake(std::stod(c.expected.first), std::stod(c.expected.second)));
    }
}

// A limit under one pixel would have each side push the other past it for ever.
TEST(PEResizePanelTest, ALimitUnderOnePixelOrNoNumberIsHeldAtOne) {
    // NaN needs its own case, since every comparison with it is false. With the limit at 1, 4000 x
    // 3000 scales to 1 x 0.75, and the smaller side is raised back to one pixel.
    for (double limit : {0.5, 0.0, -3.0, std::nan("")}) {
        SCOPED_TRACE(limit);
        auto panel = panelFor(CGSizeMake(4000, 3000), limit);
        EXPECT_EQ(panel->limitSize(), 1);
        EXPECT_EQ(sides(*panel), (Sides{"1", "1"}));
    }
}

// Each case starts from a fresh panel at the picture size held to 3200. For example, unchained
// height 100 leaves the width at its starting 3200. In the third case, width 3000 on 3000 x 4000
// would make the height 4000, past the limit, so the height is held at 3200 and the width falls
// back to 2400.
TEST(PEResizePanelTest, TheChainKeepsTheProportionWithinTheLimit) {
    const struct {
        const char* what;
        CGSize picture;
        bool chained;
        bool width;
        double value;
        Sides expected;
    } cases[] = {
        {"width, chained", CGSizeMake(4000, 3000), true, true, 1000, {"1000", "750"}},
        {"height, chained", CGSizeMake(4000, 3000), true, false, 600, {"800", "600"}},
        {"the height would pass the limit",
         CGSizeMake(3000, 4000),
         true,
         true,
         3000,
         {"2400", "3200"}},
        {"never below one", CGSizeMake(4000, 1), true, true, 100, {"100", "1"}},
        {"over the limit, unchained", CGSizeMake(4000, 3000), false, true, 5000, {"3200", "2400"}},
        {"unchained", CGSizeMake(4000, 3000), false, false, 100, {"3200", "100"}},
        {"nothing, chained", CGSizeMake(4000, 3000), true, true, 0, {"3200", ""}},
        {"nothing, unchained", CGSizeMake(4000, 3000), false, true, 0, {"3200", "2400"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto panel = panelFor(c.picture);
        panel->chainBtn()->setSelected(c.chained);
        // The case's width flag picks which setter receives the value.
        c.width ? panel->setImageWidth(c.value) : panel->setImageHeight(c.value);
        EXPECT_EQ(sides(*panel), c.expected);
    }
}

// The chain starts selected, so the first push turns it off. Unchained, width 1000 leaves the
// height at 2400. Turning the chain back on takes the larger side, the 2400 height, and derives
// the width from the picture's proportion: 2400 * 4000 / 3000 = 3200.
TEST(PEResizePanelTest, TurningTheChainOnDerivesTheSmallerSideFromTheLarger) {
    auto panel = panelFor(CGSizeMake(4000, 3000));
    panel->chainBtnDidPush();
    EXPECT_FALSE(panel->chainBtn()->isSelected());
    panel->setImageWidth(1000);
    EXPECT_EQ(sides(*panel), (Sides{"1000", "2400"}));
    panel->chainBtnDidPush();
    EXPECT_EQ(sides(*panel), (Sides{"3200", "2400"}));
}

// A text field that is not part of the panel, used to check that the filter leaves other fields
// alone.
TEST(PEResizePanelTest, FieldsTakeUpToFourDigitsWithoutALeadingZero) {
    auto panel = panelFor(CGSizeMake(4000, 3000));
    auto other = UITextField::initWithFrame(CGRectMake(0, 0, 10, 10));
    const struct {
        const char* what;
        std::shared_ptr<UITextField> field;
        std::string text;
        std::string replacement;
        bool allowed;
    } cases[] = {
        {"a digit", panel->fieldW(), "320", "1", true},
        {"a fifth digit", panel->fieldW(), "3200", "1", false},
        {"a paste that would make five", panel->fieldH(), "12", "345", false},
        {"a paste that makes four", panel->fieldH(), "12", "34", true},
        {"a deletion of a full field", panel->fieldW(), "3200", "", true},
        {"a leading zero", panel->fieldH(), "", "0", false},
        {"a pasted leading zero", panel->fieldW(), "", "05", false},
        {"a zero after a digit", panel->fieldH(), "12", "0", true},
        {"a letter", panel->fieldW(), "12", "a", false},
        {"a digit of another script", panel->fieldW(), "12", "\xd9\xa3", false},
        {"another field", other, "12345", "abc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.field->setText(c.text);
        // The range is an insertion at the end of the current text, so the result judged is text
        // plus replacement: "3200" with "1" would be five digits.
        EXPECT_EQ(panel->textFieldShouldChangeCharactersInRangeReplacementString(
                      *c.field, NSMakeRange(c.text.size(), 0), c.replacement),
                  c.allowed);
    }
    // The leading zero is judged on the field being edited: an empty width field does not
    // keep the height field from taking a zero after its digits, and a filled one does not
    // let an empty height field start with one.
    panel->fieldW()->setText("");
    panel->fieldH()->setText("7");
    // The insertion sits after the single "7", at location 1.
    EXPECT_TRUE(panel->textFieldShouldChangeCharactersInRangeReplacementString(
        *panel->fieldH(), NSMakeRange(1, 0), "0"));
    panel->fieldW()->setText("12");
    panel->fieldH()->setText("");
    EXPECT_FALSE(panel->textFieldShouldChangeCharactersInRangeReplacementString(
        *panel->fieldH(), NSMakeRange(0, 0), "0"));
}

// The panel in a window on the main screen, typed into through the keyboard.
class PEResizePanelKeyboardTest : public ::testing::Test {
protected:
    // The window must be key and visible before a tap can make a field first responder and bring
    // up the keyboard.
    void SetUp() override {
        window->addSubview(panel);
        window->makeKeyAndVisible();
    }
    TaskEnvironment environment;
    // Members initialise in declaration order, so screen must stay above window, which is built
    // from it.
    CGRect screen = UIScreen::mainScreen()->bounds();
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(screen);
    std::shared_ptr<_PEResizePanel> panel = panelFor(CGSizeMake(4000, 3000));
};

TEST_F(PEResizePanelKeyboardTest, TypedDigitsMoveTheOtherSideAndTheBoxStaysAboveTheKeyboard) {
    // This is the box's resting centre, recorded before any field takes focus and compared again
    // once the keyboard is gone.
    const double centre = panel->infoPanel()->center().y;
    // The point (50, 20) in the width field is converted to window coordinates; a null target view
    // means the window.
    TouchInjector::tapAt(panel->fieldW()->convertPointToView(CGPointMake(50, 20), nullptr));
    ASSERT_TRUE(panel->fieldW()->isFirstResponder());
    // The box is centred in what the keyboard leaves of the panel.
    const double keyboardTop = screen.size.height - UIKeyboard::kPortraitHeight;
    // The panel starts at y 64 and is 424 high, so its visible part ends at whichever comes first:
    // its bottom or the keyboard's top. When the keyboard leaves more than 424 points, the centre
    // is 212.
    EXPECT_DOUBLE_EQ(panel->infoPanel()->center().y, std::min(424.0, keyboardTop - 64) / 2);

    // Four backspaces empty "3200". With the chain on, the height empties too.
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(UIKeyboard::shared().deleteBackward().hasError());
    }
    EXPECT_EQ(sides(*panel), (Sides{"", ""}));
    ASSERT_FALSE(UIKeyboard::shared().typeText("0").hasError()); // refused: a leading zero
    // With the chain on, width 800 on 4000 x 3000 gives height 800 * 3000 / 4000 = 600.
    ASSERT_FALSE(UIKeyboard::shared().typeText("800").hasError());
    EXPECT_EQ(sides(*panel), (Sides{"800", "600"}));
    // 8009 is held to the limit, and a fifth digit is refused.
    ASSERT_FALSE(UIKeyboard::shared().typeText("99").hasError());
    EXPECT_EQ(sides(*panel), (Sides{"3200", "2400"}));

    // A tap on the panel puts the keyboard away and the box back in the middle.
    TouchInjector::tapAt(CGPointMake(10, 80));
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
    EXPECT_DOUBLE_EQ(panel->infoPanel()->center().y, centre);
}

// Raised above the keyboard, the box may stand beside the picture on the screen's light
// backdrop, as light as itself: its edge still shows where it starts and ends.
TEST_F(PEResizePanelKeyboardTest, TheRaisedBoxShowsWholeOnALightBackdrop) {
    // A white window background makes the backdrop as light as the box, which is the case the test
    // guards.
    window->setBackgroundColor(UIColor::whiteColor());
    TouchInjector::tapAt(panel->fieldW()->convertPointToView(CGPointMake(50, 20), nullptr));
    ASSERT_TRUE(UIKeyboard::shared().isVisible());
    // Lets the queued work that raises the box finish before the snapshot is taken.
    environment.runUntilIdle();
    const CGRect box = panel->infoPanel()->convertRectToView(panel->infoPanel()->bounds(), nullptr);
    // The snapshot is taken at scale 1, so pixel coordinates equal window points.
    const auto shot = ViewRenderer::snapshotWindow(*window, 1)->cgImage();
    ASSERT_TRUE(shot);
    const auto x = static_cast<size_t>(CGRectGetMidX(box));
    // The backdrop is sampled 3 points above the box's top edge, at the box's middle column.
    const Argb backdrop{shot->pixelAt(x, static_cast<size_t>(CGRectGetMinY(box)) - 3)};
    // Both the top row and the bottom row of the box are checked, so a box that is raised but cut
    // short at either end still fails.
    for (const double edge : {CGRectGetMinY(box), CGRectGetMaxY(box) - 1}) {
        SCOPED_TRACE(edge);
        EXPECT_FALSE(nearlyEqual(Argb{shot->pixelAt(x, static_cast<size_t>(edge))}, backdrop, 8));
    }
}

// The resize tool opened by a stand-in for the editor screen shown in a window.
class PEResizeToolTest : public ::testing::Test {
protected:
    // A picture of `size` pixels shown at `scale`.
    void open(CGSize size, std::optional<PlistValue::Dictionary> options = std::nullopt,
              double scale = 1) {
        // The bitmap has size.width x size.height pixels. Wrapping it at scale gives a point size
        // of the pixel size divided by scale.
        picture = UIImage::imageWithCGImageScaleOrientation(
            distinctPicture(static_cast<size_t>(size.width), static_cast<size_t>(size.height))
                ->cgImage(),
            scale, UIImageOrientation::Up);
        host = FakeImageToolHost::withImage(picture);
        window->addSubview(host->view());
        window->makeKeyAndVisible();
        // Options are merged into the registered entry's optional info before openTool, so the
        // tool sees them while it sets itself up.
        auto entry = PEImageToolInfo::toolInfoForToolClass("PEResizeTool");
        ASSERT_TRUE(entry);
        if (options) {
            for (const auto& [key, value] : *options) {
                (*entry->optionalInfo())[key] = value;
            }
        }
        tool = std::dynamic_pointer_cast<PEResizeTool>(host->openTool(entry));
        ASSERT_TRUE(tool);
        // Lets the tool's queued setup work run before the test inspects it.
        environment.runUntilIdle();
    }
    std::vector<std::shared_ptr<PEToolbarMenuItem>> presets() const {
        // Presets are the strip's PEToolbarMenuItem subviews, in subview order; the tests index
        // into them by that order.
        return subviewsOfKind<PEToolbarMenuItem>(*tool->menuScroll());
    }
    static PlistValue presetSize(const UIView& item) {
        // Returns an empty PlistValue when the item has no dictionary, so a missing entry shows up
        // as a failed comparison instead of a null dereference.
        auto info = std::dynamic_pointer_cast<NSDictionary>(PEViewToolInfo::userInfo(item));
        return info ? info->objectForKey("size") : PlistValue();
    }
    ToolAnswer ok() {
        // The callback lets queued work run between the press and the collection of the answer.
        return pressOK(*tool, [this] { environment.runUntilIdle(); });
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 568));
    std::shared_ptr<UIImage> picture;
    std::shared_ptr<FakeImageToolHost> host;
    std::shared_ptr<PEResizeTool> tool;
};

TEST_F(PEResizeToolTest, LaysThePanelOverThePictureAndTheEightPresetsBesideTheSwitch) {
    open(CGSizeMake(64, 48));
    EXPECT_EQ(host->fixZoomCalls, 1);
    auto panel = tool->resizePanel();
    EXPECT_EQ(panel->superview(), host->view());
    EXPECT_EQ(panel->frame(), host->scrollView()->frame());
    EXPECT_EQ(sides(*panel), (Sides{"64", "48"}));
    EXPECT_EQ(tool->menuScroll()->frame(), CGRectMake(0, 0, 250, 80));
    EXPECT_EQ(tool->switchBtn()->tag(), 0);
    std::vector<double> sizes;
    for (const auto& item : presets()) {
        sizes.push_back(presetSize(*item).doubleValue());
        EXPECT_EQ(item->iconImage()->size(), CGSizeMake(100, 100));
    }
    EXPECT_EQ(sizes, (std::vector<double>{240, 320, 480, 640, 800, 960, 1024, 2048}));
    // The strip is 250 points wide and its content 560, so the presets scroll.
    EXPECT_EQ(tool->menuScroll()->contentSize(), CGSizeMake(560, 0));

    // Presets that are no list, or an empty one, give way to the built-in eight.
    for (const PlistValue& given : {PlistValue("100"), PlistValue(PlistValue::Array{})}) {
        open(CGSizeMake(64, 48), PlistValue::Dictionary{{"presetSizes", given}});
        EXPECT_EQ(presets().size(), 8u);
    }
    // A valid list replaces the built-in eight entirely.
    open(CGSizeMake(64, 48), PlistValue::Dictionary{{"presetSizes", PlistValue::Array{16, 32}}});
    EXPECT_EQ(presets().size(), 2u);
}

// The presets end where the switch's column starts: wherever the strip is scrolled, none
// shows under the switch or past it, and the last one scrolls clear of it.
TEST_F(PEResizeToolTest, ThePresetsScrollClearOfTheSwitchAndNeverShowUnderIt) {
    open(CGSizeMake(64, 48));
    auto strip = tool->menuScroll();
    auto column = tool->switchBtn()->superview();
    const CGRect side = column->convertRectToView(column->bounds(), nullptr);
    // Collects every pixel of the switch column's rectangle in a fresh snapshot. Any preset drawn
    // under the column would change these pixels.
    const auto sidePixels = [&] {
        const auto shot = ViewRenderer::snapshotWindow(*window, 1)->cgImage();
        std::vector<uint32_t> pixels;
        for (auto y = static_cast<size_t>(CGRectGetMinY(side)); y < CGRectGetMaxY(side); ++y) {
            for (auto x = static_cast<size_t>(CGRectGetMinX(side)); x < CGRectGetMaxX(side); ++x) {
                pixels.push_back(shot->pixelAt(x, y));
            }
        }
        return pixels;
    };
    const auto atStart = sidePixels();
    // The furthest the strip can scroll; with the built-in presets this is 560 - 250 = 310. 35 is
    // a partial offset that leaves one preset straddling the edge.
    const double end = strip->contentSize().width - strip->frame().size.width;
    for (const double offset : {35.0, end}) {
        SCOPED_TRACE(offset);
        strip->setContentOffset(CGPointMake(offset, 0));
        environment.runUntilIdle();
        EXPECT_EQ(sidePixels(), atStart);
    }
    const CGRect last = presets().back()->convertRectToView(presets().back()->bounds(), nullptr);
    // At the end offset, the last preset's right edge must be at or before the column's left edge.
    EXPECT_LE(CGRectGetMaxX(last), CGRectGetMinX(side));
}

TEST_F(PEResizeToolTest, PresetsSetTheWidthOrAfterTheSwitchTheHeight) {
    open(CGSizeMake(64, 48));
    // With the switch's tag at 0, a preset sets the width; on 64 x 48 chained, 640 gives 480.
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*presets()[3])); // 640
    EXPECT_EQ(sides(*tool->resizePanel()), (Sides{"640", "480"}));
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*tool->switchBtn()));
    EXPECT_EQ(tool->switchBtn()->tag(), 1);
    // With the switch's tag at 1, the preset sets the height instead: 240 gives 240 * 64 / 48 =
    // 320.
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*presets()[0])); // 240
    EXPECT_EQ(sides(*tool->resizePanel()), (Sides{"320", "240"}));
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*tool->switchBtn()));
    EXPECT_EQ(tool->switchBtn()->tag(), 0);
}

TEST_F(PEResizeToolTest, OkScalesThePictureToTheFieldsAndAnEmptyFieldSaysSo) {
    open(CGSizeMake(64, 48));
    // With the chain on, width 32 on 64 x 48 gives 32 x 24, the size OK must return.
    tool->resizePanel()->setImageWidth(32);
    ToolAnswer answer = ok();
    EXPECT_EQ(answer.calls, 1);
    ASSERT_TRUE(answer.image);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.image->size(), CGSizeMake(32, 24));

    // An emptied field: an error to show, no picture.
    tool->resizePanel()->setImageWidth(0);
    answer = ok();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.image);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->domain(), "PEResizeTool");

    // A picture that arrives after the tool ended is not handed over, but OK is answered.
    tool->resizePanel()->setImageWidth(16);
    // cleanup runs inside the runner, after OK is pressed but before the queued resize finishes,
    // so the result arrives after the tool has ended.
    const ToolAnswer late = pressOK(*tool, [this] {
        tool->cleanup();
        environment.runUntilIdle();
    });
    EXPECT_EQ(late.calls, 1);
    EXPECT_FALSE(late.image);
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->domain(), "PEResizeTool");
    EXPECT_FALSE(tool->resizePanel()->superview());
    EXPECT_EQ(host->resetZoomCalls, 1);
    // The bar goes down by the screen's height (less its strip's top in it, 0).
    EXPECT_EQ(tool->menuContainer()->transform(), CGAffineTransformMakeTranslation(0, 568));

    // OK on the ended tool: an error at once.
    const ToolAnswer ended = pressOK(*tool);
    EXPECT_EQ(ended.calls, 1);
    EXPECT_FALSE(ended.image);
    EXPECT_TRUE(ended.error);
}

// Sizes are the picture's pixels, whatever its scale: halving a 2x picture's width keeps
// half of its pixels, not a quarter.
TEST_F(PEResizeToolTest, SizesAreThePicturesPixelsAtAnyScale) {
    for (const double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        // 470 x 352 pixels; at scale 2 this is 235 x 176 points, yet the fields must still show
        // pixels.
        open(CGSizeMake(470, 352), std::nullopt, scale);
        EXPECT_EQ(sides(*tool->resizePanel()), (Sides{"470", "352"}));
        std::vector<std::string> texts;
        for (const auto& label : subviewsOfKind<UILabel>(*tool->resizePanel()->infoPanel())) {
            texts.push_back(label->text());
        }
        EXPECT_NE(std::find(texts.begin(), texts.end(), "470 x 352"), texts.end());
        tool->resizePanel()->setImageWidth(235);
        const ToolAnswer answer = ok();
        ASSERT_TRUE(answer.image);
        // Points times scale gives pixels. Halving the width gives 352 * 235 / 470 = 176 pixel
        // rows.
        EXPECT_EQ(answer.image->size().width * answer.image->scale(), 235);
        EXPECT_EQ(answer.image->size().height * answer.image->scale(), 176);
    }
}

// A limit that is no number would hold both sides to one pixel: the default limit (more
// than the picture) stands in, and the value is logged.
TEST_F(PEResizeToolTest, ALimitThatIsNoNumberGivesTheDefaultLimit) {
    // A value of 400 x 300 in the expectation means the default limit stood in, which is therefore
    // at least the picture's size. A real of 200.5 shows 200 and a height of 150. " 80", with its
    // leading space, is read as 80. An absent value falls back without a log line.
    const struct {
        const char* what;
        PlistValue limit;
        Sides expected;
        bool logged;
    } cases[] = {
        {"a number", 100, {"100", "75"}, false},
        {"a real", 200.5, {"200", "150"}, false},
        {"a text with a number", " 80", {"80", "60"}, false},
        {"a text without one", "large", {"400", "300"}, true},
        {"a list", PlistValue::Array{100}, {"400", "300"}, true},
        {"a yes", true, {"400", "300"}, true},
        {"not a number", std::nan(""), {"400", "300"}, true},
        {"none", PlistValue(), {"400", "300"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps one case's log lines out of the next case's check.
        CapturedLog log;
        open(CGSizeMake(400, 300), PlistValue::Dictionary{{"limitSize", c.limit}});
        EXPECT_EQ(sides(*tool->resizePanel()), c.expected);
        const bool logged =
            std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
                // A line counts only if it names the option in quotes, as "limitSize".
                return line.find("\"limitSize\"") != std::string::npos;
            });
        EXPECT_EQ(logged, c.logged);
    }
}

} // namespace
