// A view's position on the screen as an ad request reports it: its frame through its
// ancestors to the screen, and whether any of it lies on the usable screen.
#include "ads/base/ZADViewUtilities.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

namespace {

class ViewUtilitiesTest : public ::testing::Test {
protected:
    ViewUtilitiesTest() {
        window->addSubview(container);
        container->addSubview(view);
    }

    std::optional<PlistValue::Dictionary> position() const {
        return ZADViewUtilities::positionOfViewInScreen(view.get(), *UIScreen::mainScreen());
    }

    TaskEnvironment environment;
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    // Offset, so that the position is seen to be the screen's, not the superview's.
    std::shared_ptr<UIView> container = UIView::initWithFrame(CGRectMake(5, 7, 375, 667));
    std::shared_ptr<UIView> view = UIView::initWithFrame(CGRectMake(10, 100, 320, 50));
};

TEST_F(ViewUtilitiesTest, AViewOnScreenHasItsScreenRectangle) {
    EXPECT_EQ(position(), (PlistValue::Dictionary{{"x", PlistValue(15.0)},
                                                  {"y", PlistValue(107.0)},
                                                  {"width", PlistValue(320.0)},
                                                  {"height", PlistValue(50.0)},
                                                  {"visible", PlistValue(true)}}));
}

TEST_F(ViewUtilitiesTest, AViewIsVisibleWhileAnyOfItStartsOnTheUsableScreen) {
    const CGSize usable = UIScreen::mainScreen()->applicationFrame().size;
    // Screen origins of the view's frame (the container sits at 5, 7).
    struct Case {
        const char* name;
        CGPoint onScreen;
        bool hidden;
        bool visible;
    } cases[] = {
        {"inside", {0, 0}, false, true},
        {"hidden", {0, 0}, true, false},
        {"one point in from the left", {-319, 0}, false, true},
        {"just off the left edge", {-320, 0}, false, false},
        {"starting at the usable width", {usable.width, 0}, false, true},
        {"past the usable width", {usable.width + 1, 0}, false, false},
        {"starting at the usable height", {0, usable.height}, false, true},
        {"below the usable height", {0, usable.height + 1}, false, false},
        {"just above the top", {0, -50}, false, false},
    };
    for (const auto& c : cases) {
        view->setFrame(CGRectMake(c.onScreen.x - 5, c.onScreen.y - 7, 320, 50));
        view->setHidden(c.hidden);
        const auto found = position();
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->at("visible"), PlistValue(c.visible)) << c.name;
        EXPECT_EQ(found->at("x"), PlistValue(c.onScreen.x)) << c.name;
    }
}

TEST_F(ViewUtilitiesTest, NoViewOrOneOutsideAWindowOrWithoutASuperviewHasNoPosition) {
    container->removeFromSuperview();
    EXPECT_FALSE(position()) << "no window";
    view->removeFromSuperview();
    EXPECT_FALSE(position()) << "no superview";
    // A window itself has no superview.
    EXPECT_FALSE(ZADViewUtilities::positionOfViewInScreen(window.get(), *UIScreen::mainScreen()));
    EXPECT_FALSE(ZADViewUtilities::positionOfViewInScreen(nullptr, *UIScreen::mainScreen()))
        << "no view";
}

} // namespace
