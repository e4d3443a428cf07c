// Constraints as the engine's views use them: each applied when its holder lays out,
// against the superview, a sibling or a constant; nonsense and views that keep their own
// frames are left alone.
#include "platform/uikit/NSLayoutConstraint.h"

#include "platform/uikit/UILayoutGuideView.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Attribute = NSLayoutAttribute;

// Each case adds one Equal constraint on a 10x20 view at (10, 20) in a 200x200 superview that also
// holds a 40x40 sibling at (0, 130). Size changes keep the view's centre: half of 200 plus 5 gives
// height 105 around centre y 30, so y = 30 - 52.5 = -22.5.
TEST(NSLayoutConstraintTest, EachRuleSetsItsAttributeWhenTheHolderLaysOut) {
    struct Case {
        const char* name;
        // Which view holds the rule: the superview (true) or the view itself.
        bool heldBySuperview;
        Attribute attribute;
        // 0: no second item, 1: the superview, 2: the sibling.
        int to;
        Attribute toAttribute;
        double multiplier;
        double constant;
        CGRect frame;
    };
    // More traces: centre x 100 + 7 = 107 gives x 102; the sibling's centre y 150 gives y 140;
    // twice the sibling's width is 80 around centre x 15, giving x -25. The last two cases leave
    // the frame unchanged.
    const Case cases[] = {
        {"a constant width", false, Attribute::Width, 0, Attribute::NotAnAttribute, 1, 30,
         CGRectMake(0, 20, 30, 20)},
        {"half the superview's height plus 5", true, Attribute::Height, 1, Attribute::Height, 0.5,
         5, CGRectMake(10, -22.5, 10, 105)},
        {"the superview's centre, shifted", true, Attribute::CenterX, 1, Attribute::CenterX, 1, 7,
         CGRectMake(102, 20, 10, 20)},
        {"a sibling's centre", true, Attribute::CenterY, 2, Attribute::CenterY, 1, 0,
         CGRectMake(10, 140, 10, 20)},
        {"a sibling's width", true, Attribute::Width, 2, Attribute::Width, 2, 0,
         CGRectMake(-25, 20, 80, 20)},
        {"a size from a position means nothing", true, Attribute::Width, 1, Attribute::CenterX, 1,
         0, CGRectMake(10, 20, 10, 20)},
        {"a position needs something to stand against", false, Attribute::CenterX, 0,
         Attribute::NotAnAttribute, 1, 50, CGRectMake(10, 20, 10, 20)},
    };
    for (const auto& c : cases) {
        auto superview = UIView::initWithFrame(CGRectMake(0, 0, 200, 200));
        auto sibling = UIView::initWithFrame(CGRectMake(0, 130, 40, 40));
        auto view = UIView::initWithFrame(CGRectMake(10, 20, 10, 20));
        superview->addSubview(sibling);
        superview->addSubview(view);
        // Without this, layout ignores the constraints, as the next test shows.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Indexed by Case::to, so index 0 passes no second item.
        const std::shared_ptr<UIView> to[] = {nullptr, superview, sibling};
        auto& holder = c.heldBySuperview ? superview : view;
        holder->addConstraint(
            NSLayoutConstraint::
                constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
                    view, c.attribute, NSLayoutRelation::Equal, to[c.to], c.toAttribute,
                    c.multiplier, c.constant));
        // The superview's layout also applies constraints held by the view itself, as the
        // constant-width case shows.
        superview->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.frame) << c.name;
    }
}

// The view still translates its autoresizing mask by default, so the width-to-superview constraint
// (200) is not applied.
TEST(NSLayoutConstraintTest, AViewThatTranslatesItsMaskKeepsItsFrame) {
    auto superview = UIView::initWithFrame(CGRectMake(0, 0, 200, 200));
    auto view = UIView::initWithFrame(CGRectMake(10, 20, 10, 20));
    superview->addSubview(view);
    superview->addConstraint(
        NSLayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
            view, Attribute::Width, NSLayoutRelation::Equal, superview, Attribute::Width, 1, 0));
    superview->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(10, 20, 10, 20));
}

TEST(NSLayoutConstraintTest, ARuleWhoseViewIsGoneDoesNothing) {
    auto superview = UIView::initWithFrame(CGRectMake(0, 0, 200, 200));
    {
        auto view = UIView::initWithFrame(CGRectMake(10, 20, 10, 20));
        // The constraint outlives the view created in this block.
        superview->addConstraint(
            NSLayoutConstraint::
                constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
                    view, Attribute::CenterX, NSLayoutRelation::Equal, superview,
                    Attribute::CenterX, 1, 0));
    }
    superview->layoutIfNeeded();
    // Laying out with a vanished first item neither removes the constraint nor changes the
    // superview's list.
    EXPECT_EQ(superview->constraints().size(), 1u);
    // firstItem reads null once the view is destroyed, so the constraint does not keep its view
    // alive.
    EXPECT_EQ(superview->constraints()[0]->firstItem(), nullptr);
}

// A view its superview pins to its own size, moved to another superview with a frame of
// its own there, keeps that frame when the old superview lays out; back, it is pinned again.
TEST(NSLayoutConstraintTest, AViewTakenOutOfItsHoldersTreeKeepsItsFrame) {
    auto banner = UIView::initWithFrame(CGRectMake(0, 600, 320, 50));
    auto elsewhere = UIView::initWithFrame(CGRectMake(0, 0, 375, 667));
    auto view = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
    banner->addSubview(view);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const Attribute attribute :
         {Attribute::Width, Attribute::Height, Attribute::CenterX, Attribute::CenterY}) {
        // The four equal attributes make the view fill the banner's bounds: 320x50 centred at
        // (160, 25), which is (0, 0, 320, 50) in the banner's coordinates.
        banner->addConstraint(
            NSLayoutConstraint::
                constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
                    view, attribute, NSLayoutRelation::Equal, banner, attribute, 1, 0));
    }
    // Adding the view to another superview takes it out of the banner's subviews while the banner
    // keeps the constraints.
    elsewhere->addSubview(view);
    view->setFrame(CGRectMake(0, 400, 320, 250));
    // Marking the banner first makes the following layoutIfNeeded actually run a layout pass over
    // those constraints.
    banner->setNeedsLayout();
    banner->layoutIfNeeded();
    elsewhere->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(0, 400, 320, 250));

    // Once the view is back in the banner, the kept constraints pin it again at the banner's next
    // layout.
    banner->addSubview(view);
    banner->setNeedsLayout();
    banner->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 50));
}

} // namespace

namespace {

// `view` (10, 20, 40, 30) in a 200x200 superview, held by the superview.
std::shared_ptr<NSLayoutConstraint> pinEdge(const std::shared_ptr<UIView>& view,
                                            Attribute attribute, const std::shared_ptr<UIView>& to,
                                            Attribute toAttribute, double constant) {
    auto constraint =
        NSLayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
            view, attribute, NSLayoutRelation::Equal, to, toAttribute, 1, constant);
    // The view must already have a superview. The constraint is returned so a caller can change
    // its constant or remove it.
    view->superview()->addConstraint(constraint);
    return constraint;
}

} // namespace

// One edge moves the view whole; both edges of an axis stretch it between them, in
// whichever order they come.
TEST(NSLayoutConstraintTest, EdgesMoveAViewOrStretchItBetweenThem) {
    struct Edge {
        Attribute attribute;
        Attribute toAttribute;
        double constant;
    };
    struct Case {
        const char* name;
        std::vector<Edge> edges;
        CGRect frame;
    };
    // Traces: bottom at 200 - 10 = 190 with height 30 gives y 160; trailing at 200 gives x 160;
    // top 20 and bottom 150 stretch the height to 130; a bottom at 100 above a top at 150 clamps
    // the height to 0.
    const Case cases[] = {
        {"top alone moves", {{Attribute::Top, Attribute::Top, 5}}, CGRectMake(10, 5, 40, 30)},
        {"bottom alone moves",
         {{Attribute::Bottom, Attribute::Bottom, -10}},
         CGRectMake(10, 160, 40, 30)},
        {"leading alone moves",
         {{Attribute::Leading, Attribute::Leading, 0}},
         CGRectMake(0, 20, 40, 30)},
        {"trailing alone moves",
         {{Attribute::Trailing, Attribute::Trailing, 0}},
         CGRectMake(160, 20, 40, 30)},
        {"top then bottom stretch",
         {{Attribute::Top, Attribute::Top, 20}, {Attribute::Bottom, Attribute::Bottom, -50}},
         CGRectMake(10, 20, 40, 130)},
        {"bottom then top stretch",
         {{Attribute::Bottom, Attribute::Bottom, -50}, {Attribute::Top, Attribute::Top, 20}},
         CGRectMake(10, 20, 40, 130)},
        {"leading and trailing fill the width",
         {{Attribute::Leading, Attribute::Leading, 0},
          {Attribute::Trailing, Attribute::Trailing, 0}},
         CGRectMake(0, 20, 200, 30)},
        {"crossed edges never go negative",
         {{Attribute::Top, Attribute::Top, 150}, {Attribute::Bottom, Attribute::Top, 100}},
         CGRectMake(10, 150, 40, 0)},
        {"an edge against a centre means nothing on another axis",
         {{Attribute::Top, Attribute::CenterX, 0}},
         CGRectMake(10, 20, 40, 30)},
    };
    for (const auto& c : cases) {
        auto superview = UIView::initWithFrame(CGRectMake(0, 0, 200, 200));
        auto view = UIView::initWithFrame(CGRectMake(10, 20, 40, 30));
        superview->addSubview(view);
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Edges are added in the listed order; the paired top/bottom cases check that this order
        // does not change the result.
        for (const Edge& edge : c.edges) {
            pinEdge(view, edge.attribute, superview, edge.toAttribute, edge.constant);
        }
        superview->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.frame) << c.name;
    }
}

// The top layout guide is as high as the status bar covers its controller's view; a
// constant changed later moves the view at the next layout, animated inside a block.
TEST(NSLayoutConstraintTest, TheTopLayoutGuideAndALaterConstant) {
    TaskEnvironment environment;
    // Clearing the recorded animations means records() holds only the block this test runs.
    UIViewAnimation::resetForTesting();
    auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    auto screen = UIViewController::init();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    const auto root = screen->view();
    auto view = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
    root->addSubview(view);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto guide = screen->topLayoutGuide();
    // The guide reports 20, the height the status bar covers the controller's view, and is itself
    // never shown.
    EXPECT_EQ(guide->length(), 20);
    EXPECT_TRUE(guide->isHidden());
    EXPECT_EQ(screen->topLayoutGuide(), guide) << "one guide per controller";
    // Pinning the view's top to the guide's bottom places it at y 20 with its 50 height kept.
    auto top = pinEdge(view, Attribute::Top, guide, Attribute::Bottom, 0);
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(0, 20, 320, 50));

    // Changing the constant moves nothing by itself; the next layout applies it.
    top->setConstant(-70);
    // The layout inside the block sets the final frame at once (20 - 70 = -50) and records one
    // animation of 0.5 with some animated keys.
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        0.5, 0, 0, [&root] { root->layoutIfNeeded(); }, nullptr);
    EXPECT_EQ(view->frame(), CGRectMake(0, -50, 320, 50));
    ASSERT_EQ(UIViewAnimation::records().size(), 1u);
    EXPECT_EQ(UIViewAnimation::records()[0].duration, 0.5);
    EXPECT_FALSE(UIViewAnimation::records()[0].keys.empty());

    // A view below the status bar has no guide length; a removed constraint moves nothing.
    root->removeConstraint(top);
    // The removed constraint no longer applies, so a new constant and another layout leave the
    // view at -50.
    top->setConstant(0);
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(0, -50, 320, 50));
    auto lower = UIView::initWithFrame(CGRectMake(0, 100, 320, 200));
    window->addSubview(lower);
    auto lowerGuide = UILayoutGuideView::init();
    lower->addSubview(lowerGuide);
    // A guide under a view starting at y 100 lies below the status bar and so has length 0.
    EXPECT_EQ(lowerGuide->length(), 0);
    window->setHidden(true);
}
