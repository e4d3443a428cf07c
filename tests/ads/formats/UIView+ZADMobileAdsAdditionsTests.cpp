// The views' shared utilities: constraints that centre, size and fill a view in its
// superview once it lays out, the part of a view the user can see, the orientation test
// and the snapshot.
#include "ads/formats/UIView+ZADMobileAdsAdditions.h"

#include "ads/signals/ZADApplication.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/signals/PlacedView.h"

#include <gtest/gtest.h>

using namespace ZADMobileAdsAdditions;

namespace {

// `window`, `container` and `view` are references to the members of `placed`, so they follow
// whatever views `placeAnew` puts there. The expected numbers below fit a 300x200 container at
// (10, 100) in the window, with a 20x10 view at (5, 5) inside it.
class MobileAdsAdditionsTest : public ::testing::Test {
public:
    void SetUp() override { placed.setUp(); }

    TaskEnvironment environment;
    PlacedView placed;
    std::shared_ptr<UIWindow>& window = placed.window;
    std::shared_ptr<UIView>& container = placed.container;
    std::shared_ptr<UIView>& view = placed.view;

    // An opaque view over `parent`'s other subviews, at `frame` in window coordinates.
    std::shared_ptr<UIView> cover(const std::shared_ptr<UIView>& parent, const CGRect& frame) {
        // A null view converts from window coordinates into the parent's coordinates. The black
        // background makes the new view opaque, and adding it last puts it above its siblings.
        auto over = UIView::initWithFrame(parent->convertRectFromView(frame, nullptr));
        over->setBackgroundColor(UIColor::blackColor());
        parent->addSubview(over);
        return over;
    }
};

// Worked frames in the 300x200 container. Centring gives (300−20)/2 = 140 and (200−10)/2 = 95.
// Matching the size keeps the view's centre at (15, 10), so the origin is 15−150 = −135 and 10−100
// = −90.
TEST_F(MobileAdsAdditionsTest, LayoutHelpersPinTheViewOnceItsSuperviewLaysOut) {
    struct Case {
        const char* name;
        std::function<void()> pin;
        CGRect frame;
    };
    const Case cases[] = {
        {"centre", [&] { zad_centerInSuperview(view); }, CGRectMake(140, 95, 20, 10)},
        {"centre with a size", [&] { zad_centerInSuperviewWithSize(view, CGSizeMake(100, 50)); },
         CGRectMake(100, 75, 100, 50)},
        {"match the size", [&] { zad_matchSuperviewSize(view); }, CGRectMake(-135, -90, 300, 200)},
        {"fill", [&] { zad_fillSuperview(view); }, CGRectMake(0, 0, 300, 200)},
    };
    // A fresh placement for each row, so no constraints or frames carry over between rows.
    for (const auto& c : cases) {
        placed.placeAnew();
        c.pin();
        // Pinning switches off autoresizing-mask translation, otherwise the mask's own constraints
        // would conflict with the new ones.
        EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints()) << c.name;
        // Frames change only on a layout pass, which is why each row forces one before checking
        // the frame.
        window->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.frame) << c.name;
    }
}

TEST_F(MobileAdsAdditionsTest, AFilledViewFollowsItsSuperviewsNewSize) {
    zad_fillSuperview(view);
    window->layoutIfNeeded();
    // The container's frame changes after the first layout. The view follows on the next pass, so
    // the constraints stay live rather than being applied once.
    container->setFrame(CGRectMake(0, 0, 200, 80));
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 200, 80));
}

TEST_F(MobileAdsAdditionsTest, WithoutASuperviewNothingIsPinned) {
    auto alone = UIView::initWithFrame(CGRectMake(5, 5, 20, 10));
    // Without a superview nothing is pinned: the translation flag stays on and the frame is
    // untouched.
    zad_fillSuperview(alone);
    EXPECT_TRUE(alone->translatesAutoresizingMaskIntoConstraints());
    alone->layoutIfNeeded();
    EXPECT_EQ(alone->frame(), CGRectMake(5, 5, 20, 10));
}

// What the user can see of the view, in window coordinates.
TEST_F(MobileAdsAdditionsTest, VisibleBounds) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        CGRect visible;
    };
    const Case cases[] = {
        {"all of it", [] {}, CGRectMake(15, 105, 20, 10)},
        {"cut by a clipping superview",
         [&] {
             // Traced: the view at (290, 195) in the container sits at (300, 295) in the window.
             // Clipping to the container's edges at x 310 and y 300 leaves 10x5.
             container->setClipsToBounds(true);
             view->setFrame(CGRectMake(290, 195, 20, 10));
         },
         CGRectMake(300, 295, 10, 5)},
        {"a superview that does not clip cuts nothing",
         [&] { view->setFrame(CGRectMake(290, 195, 20, 10)); }, CGRectMake(300, 295, 20, 10)},
        {"cut by the window", [&] { view->setFrame(CGRectMake(360, 0, 20, 10)); },
         CGRectMake(370, 100, 5, 10)},
        {"wholly clipped away",
         [&] {
             // At x 400 the view lies wholly past the container's 300-point width, so clipping
             // leaves an empty rectangle.
             container->setClipsToBounds(true);
             view->setFrame(CGRectMake(400, 0, 20, 10));
         },
         CGRectZero},
        {"under a hidden view", [&] { container->setHidden(true); }, CGRectZero},
        {"hidden itself", [&] { view->setHidden(true); }, CGRectZero},
        {"in a hidden window", [&] { window->setHidden(true); }, CGRectZero},
        {"in no window", [&] { container->removeFromSuperview(); }, CGRectZero},
        {"while the application is in the background",
         [] { UIApplication::sharedApplication()->enterBackground(); }, CGRectZero},
        // Views drawn over it (in window coordinates, as `cover` places them).
        {"under an opaque view within a clear one",
         [&] {
             // The clear view does not cover by itself, but its opaque full-screen subview does.
             // Opaque descendants count.
             auto clear = cover(window, {0, 0, 375, 667});
             clear->setBackgroundColor(UIColor::clearColor());
             clear->addSubview(UIView::initWithFrame(CGRectMake(0, 0, 375, 667)));
             clear->subviews().back()->setBackgroundColor(UIColor::blackColor());
         },
         CGRectZero},
        {"a see-through view covers nothing",
         [&] {
             // An alpha below 1 makes the cover see-through, so it hides nothing.
             cover(container, {10, 100, 300, 200})->setAlpha(0.5);
         },
         CGRectMake(15, 105, 20, 10)},
        {"a view without a colour covers nothing",
         [&] {
             // A cover with no background colour hides nothing, even at full alpha.
             cover(container, {10, 100, 300, 200})->setBackgroundColor(nullptr);
         },
         CGRectMake(15, 105, 20, 10)},
        {"a hidden view covers nothing",
         [&] {
             cover(container, {10, 100, 300, 200})->setHidden(true);
         },
         CGRectMake(15, 105, 20, 10)},
        {"a view beneath it covers nothing",
         [&] {
             auto beneath = cover(container, {10, 100, 300, 200});
             // Moved below the view in its sibling order, the opaque cover is behind it.
             container->insertSubviewBelowSubview(beneath, view);
         },
         CGRectMake(15, 105, 20, 10)},
        {"what a clipping view cuts off its subview covers nothing",
         [&] {
             // Only the part of the black subview inside the 100-point-tall clipping view could
             // cover anything, and the view starts lower, at window y 105.
             auto clipping = cover(window, {0, 0, 375, 100});
             clipping->setClipsToBounds(true);
             clipping->setBackgroundColor(nullptr);
             clipping->addSubview(UIView::initWithFrame(CGRectMake(0, 0, 375, 667)));
             clipping->subviews().back()->setBackgroundColor(UIColor::blackColor());
         },
         CGRectMake(15, 105, 20, 10)},
    };
    for (const auto& c : cases) {
        placed.placeAnew();
        c.arrange();
        EXPECT_EQ(zad_visibleBounds(*view), c.visible) << c.name;
    }
    // An opaque view over the view's superview's other subviews, or over the window's.
    const struct {
        const char* name;
        bool overTheWindow;
        CGRect cover;
        CGRect visible;
    } covers[] = {
        {"under an opaque view beside it", false, {10, 100, 300, 200}, CGRectZero},
        {"under an opaque view over its superview", true, {0, 0, 375, 667}, CGRectZero},
        {"its top half under an opaque view", false, {10, 100, 300, 10}, {15, 110, 20, 5}},
        {"its left side under an opaque view", true, {0, 0, 25, 667}, {25, 105, 10, 10}},
        {"a cover inside it leaves it whole", false, {20, 107, 4, 4}, {15, 105, 20, 10}},
    };
    for (const auto& c : covers) {
        placed.placeAnew();
        // The cover goes either into the container, beside the view, or onto the window, above the
        // container.
        cover(c.overTheWindow ? window : container, c.cover);
        EXPECT_EQ(zad_visibleBounds(*view), c.visible) << c.name;
    }
}

TEST_F(MobileAdsAdditionsTest, OrientationsAreSupportedWhenTheMainWindowAllowsOne) {
    class LandscapeOnly : public UIViewController {
    public:
        // The root controller's mask is 24. The expectations hold when the given mask shares a bit
        // with it: 8 and 30 do, 6 does not.
        unsigned supportedInterfaceOrientations() const override { return 24; }
    };
    window->setRootViewController(std::make_shared<LandscapeOnly>());
    // The controller must be the main window's root for its mask to be consulted.
    window->makeKeyAndVisible();
    EXPECT_TRUE(zad_supportsOrientations(*view, 8));
    EXPECT_TRUE(zad_supportsOrientations(*view, 30));
    EXPECT_FALSE(zad_supportsOrientations(*view, 6));
}

TEST_F(MobileAdsAdditionsTest, ASnapshotHasTheScreensPixelsPerPoint) {
    view->setBackgroundColor(UIColor::redColor());
    const double scale = UIScreen::mainScreen()->scale();
    const auto image = zad_render(*view);
    // ASSERT stops the test here so that the size check never dereferences a null image.
    ASSERT_TRUE(image);
    // The image's size is in pixels, the view's points times the screen scale. At scale 2 this is
    // 40x20.
    EXPECT_EQ(image->size(), CGSizeMake(20 * scale, 10 * scale));
    // A view with zero size gives no image at all.
    EXPECT_EQ(zad_render(*UIView::initWithFrame(CGRectZero)), nullptr);
}

} // namespace
