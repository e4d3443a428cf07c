// The toolbar: its items in a row with the room left shared among flexible spaces, items
// that change look in place, taps that reach the items' actions, and the platform's own
// items.
#include "harness/TouchInjector.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test starts with a 320 by 480 window holding a 44-high toolbar along its bottom edge, since
// 436 + 44 = 480; frames checked through frameOf are in the toolbar's own coordinates.
class UIToolbarTest : public ::testing::Test {
protected:
    // The window is shown before the toolbar joins it, so the toolbar and its item views are in a
    // visible window when the tests lay out and tap.
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(toolbar);
    }
    // The action captures the title by value and appends it to tapped, so a test can tell which
    // item a tap reached and how many taps arrived, in order.
    std::shared_ptr<UIBarButtonItem> titled(const std::string& title, double width = 0) {
        auto item = UIBarButtonItem::initWithTitleStyleTargetAction(
            title, UIBarButtonItemStyle::Plain, owner,
            [this, title](UIBarButtonItem&) { tapped.push_back(title); });
        item->setWidth(width);
        return item;
    }
    // A flexible space with no target and no action.
    std::shared_ptr<UIBarButtonItem> flexible() {
        return UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
            UIBarButtonSystemItem::FlexibleSpace, {}, nullptr);
    }
    // Laying out first makes the frame reflect the latest setItems or setEnabled; an item not on
    // the bar has no view and yields CGRectNull.
    CGRect frameOf(const std::shared_ptr<UIBarButtonItem>& item) {
        window->layoutIfNeeded();
        auto view = toolbar->viewForItem(item);
        return view ? view->frame() : CGRectNull;
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIToolbar> toolbar = UIToolbar::initWithFrame(CGRectMake(0, 436, 320, 44));
    std::shared_ptr<NSObject> owner = std::make_shared<NSObject>();
    // Titles of tapped items in tap order, filled only by actions built in titled.
    std::vector<std::string> tapped;
};

TEST_F(UIToolbarTest, FlexibleSpacesShareTheRoomTheItemsLeave) {
    auto a = titled("A", 40), b = titled("B", 20), c = titled("C", 40);
    // 320 - 2 * 8 margins - 100 of items = 204, two spaces of 102.
    toolbar->setItems({a, flexible(), b, flexible(), c});
    EXPECT_EQ(frameOf(a), CGRectMake(8, 0, 40, 44));
    // B starts after A and one space: 8 + 40 + 102 = 150.
    EXPECT_EQ(frameOf(b), CGRectMake(150, 0, 20, 44));
    // C starts at 150 + 20 + 102 = 272 and ends at 312, leaving the 8 margin on the right.
    EXPECT_EQ(frameOf(c), CGRectMake(272, 0, 40, 44));

    // Without flexible spaces the items stand side by side from the left; a custom view
    // keeps its size, centred in its item's width.
    auto spinner = UIActivityIndicatorView::initWithActivityIndicatorStyle(
        UIActivityIndicatorViewStyle::White);
    spinner->setFrame(CGRectMake(0, 0, 20, 20));
    auto custom = UIBarButtonItem::initWithCustomView(spinner);
    custom->setWidth(30);
    toolbar->setItems({a, custom});
    EXPECT_EQ(frameOf(a), CGRectMake(8, 0, 40, 44));
    // The custom item starts at 48, right after A with no gap; its 20-wide view sits 5 in from
    // each side of the 30-wide item, giving x 53, and (44 - 20) / 2 = 12 down.
    EXPECT_EQ(frameOf(custom), CGRectMake(53, 12, 20, 20));
    // B is no longer among the items, so the bar has no view for it.
    EXPECT_FALSE(toolbar->viewForItem(b));

    // Items wider than the bar leave the spaces nothing.
    toolbar->setItems({titled("wide", 300), flexible(), c});
    // 8 + 300 puts C at 308 with a zero-width space, so C runs past the bar's 320 right edge.
    EXPECT_EQ(frameOf(c), CGRectMake(308, 0, 40, 44));
}

TEST_F(UIToolbarTest, TapsReachEnabledItemsAndADisabledItemLooksDisabledAtOnce) {
    auto a = titled("A", 60), b = titled("B", 60);
    toolbar->setItems({a, flexible(), b});
    window->layoutIfNeeded();
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*toolbar->viewForItem(b)));
    EXPECT_EQ(tapped, std::vector<std::string>{"B"});

    // The item's view is checked after the next layout, without rebuilding the items.
    b->setEnabled(false);
    window->layoutIfNeeded();
    auto button = std::dynamic_pointer_cast<UIButton>(toolbar->viewForItem(b));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    // The tap lands on the disabled button but adds nothing to tapped.
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*button));
    EXPECT_EQ(tapped, std::vector<std::string>{"B"});

    // An item taken off the bar no longer changes it.
    toolbar->setItems({a});
    window->layoutIfNeeded();
    // The view shown for A is kept to compare its identity after B changes.
    const auto shown = toolbar->viewForItem(a);
    b->setEnabled(true);
    window->layoutIfNeeded();
    EXPECT_EQ(toolbar->viewForItem(a), shown);
}

TEST_F(UIToolbarTest, SystemItemsHaveTheirTitlesAndPictures) {
    auto make = [&](UIBarButtonSystemItem kind) {
        // A target but no action; these tests only inspect how the items look.
        return UIBarButtonItem::initWithBarButtonSystemItemTargetAction(kind, owner, nullptr);
    };
    auto done = make(UIBarButtonSystemItem::Done);
    auto action = make(UIBarButtonSystemItem::Action);
    auto refresh = make(UIBarButtonSystemItem::Refresh);
    EXPECT_TRUE(make(UIBarButtonSystemItem::FlexibleSpace)->isFlexibleSpace());
    EXPECT_FALSE(done->isFlexibleSpace());
    toolbar->setItems({done, action, refresh});
    window->layoutIfNeeded();

    auto doneButton = std::dynamic_pointer_cast<UIButton>(toolbar->viewForItem(done));
    ASSERT_TRUE(doneButton);
    // Done is a titled item drawn in the bold face.
    EXPECT_EQ(doneButton->currentTitle(), "Done");
    EXPECT_EQ(doneButton->titleLabel()->font()->fontName(), "DejaVuSans-Bold");
    for (const auto& item : {action, refresh}) {
        auto button = std::dynamic_pointer_cast<UIButton>(toolbar->viewForItem(item));
        ASSERT_TRUE(button);
        // Action and Refresh are picture items: no title, and a 22 by 22 image.
        EXPECT_EQ(button->currentTitle(), "");
        ASSERT_TRUE(button->currentImage());
        EXPECT_EQ(button->currentImage()->size(), CGSizeMake(22, 22));
    }

    // A disabled item's picture and title are drawn faded.
    auto darkest = [&](const std::shared_ptr<UIBarButtonItem>& item) {
        auto view = toolbar->viewForItem(item);
        UIGraphicsBeginImageContextWithOptions(view->bounds().size, false, 1);
        ViewRenderer::renderInContext(*view, UIGraphicsGetCurrentContext());
        auto picture = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        uint32_t alpha = 0;
        for (uint32_t pixel : pixelsOf(*picture->cgImage())) {
            alpha = std::max(alpha, pixel >> 24);
        }
        return alpha;
    };
    // Measured before disabling, so each item's faded drawing is compared with its own enabled
    // drawing.
    const uint32_t enabledRefresh = darkest(refresh), enabledDone = darkest(done);
    refresh->setEnabled(false);
    done->setEnabled(false);
    window->layoutIfNeeded();
    // Guards against a vacuous comparison: the enabled Refresh picture must be nearly opaque
    // somewhere.
    EXPECT_GT(enabledRefresh, 200u);
    EXPECT_LT(darkest(refresh), enabledRefresh / 2);
    EXPECT_LT(darkest(done), enabledDone / 2);
}

} // namespace
