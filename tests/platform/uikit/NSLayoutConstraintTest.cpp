// Constraints as the engine's views use them: each applied when its holder lays out,
// against the superview, a sibling or a constant; nonsense and views that keep their own
// frames are left alone.
#include "platform/uikit/NSLayoutConstraint.h"

#include "platform/uikit/UIView.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Attribute = NSLayoutAttribute;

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
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        const std::shared_ptr<UIView> to[] = {nullptr, superview, sibling};
        auto& holder = c.heldBySuperview ? superview : view;
        holder->addConstraint(
            NSLayoutConstraint::
                constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
                    view, c.attribute, NSLayoutRelation::Equal, to[c.to], c.toAttribute,
                    c.multiplier, c.constant));
        superview->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.frame) << c.name;
    }
}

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
        superview->addConstraint(
            NSLayoutConstraint::
                constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
                    view, Attribute::CenterX, NSLayoutRelation::Equal, superview,
                    Attribute::CenterX, 1, 0));
    }
    superview->layoutIfNeeded();
    EXPECT_EQ(superview->constraints().size(), 1u);
    EXPECT_EQ(superview->constraints()[0]->firstItem(), nullptr);
}

} // namespace
