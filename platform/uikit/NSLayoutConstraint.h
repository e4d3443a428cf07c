// A layout rule "item1.attribute1 = multiplier * item2.attribute2 + constant", held by a
// view and applied when that view lays out. Kept from the platform's constraints: the
// equal relation and the size, centre and edge attributes, each constraint applied on its
// own in the order its holder has them (no solver weighs one against another; the last
// applied wins). Edges (top, bottom, leading, trailing; leading is the left edge) move
// the view whole, keeping its size, unless the opposite edge of the same view was set
// earlier in the same layout pass: then the view stretches between the two. A constraint
// moves only a view that does not translate its autoresizing mask into constraints, and
// only while its views are in its holder's tree (the holder included); the platform drops
// such a rule when a view leaves, here it rests until the view is back.
// Items are held weakly: a view keeps constraints that name itself.
#pragma once

#include "platform/base/NSObject.h"

#include <map>
#include <memory>
#include <vector>

class UIView;

enum class NSLayoutAttribute {
    NotAnAttribute,
    Width,
    Height,
    CenterX,
    CenterY,
    Top,
    Bottom,
    Leading,
    Trailing
};
enum class NSLayoutRelation { Equal };

class NSLayoutConstraint : public NSObject {
    NS_OBJECT(NSLayoutConstraint)
public:
    // Without a second item (or with NotAnAttribute) the value is the constant alone.
    static std::shared_ptr<NSLayoutConstraint>
    constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
        const std::shared_ptr<UIView>& view1, NSLayoutAttribute attr1, NSLayoutRelation relation,
        const std::shared_ptr<UIView>& view2, NSLayoutAttribute attr2, double multiplier,
        double constant);

    std::shared_ptr<UIView> firstItem() const { return firstItem_.lock(); }
    NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
    NSLayoutRelation relation() const { return relation_; }
    std::shared_ptr<UIView> secondItem() const { return secondItem_.lock(); }
    NSLayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    // A new constant marks the view holding the constraint as needing layout; laid out
    // inside an animation block, the move is animated.
    void setConstant(double constant);

    // The edges set so far in one layout pass, per view.
    using PassEdges = std::map<const UIView*, unsigned>;
    // Applies the constraints in order as one layout pass.
    static void applyConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& all);
    // Sets the first item's attribute to the rule's value, as a pass of its own; nothing
    // when the first item is gone, translates its autoresizing mask, or the attributes make
    // no sense together.
    void apply() const;

private:
    friend class UIView;
    NSLayoutConstraint() = default;
    void applyInPass(PassEdges& edges) const;

    std::weak_ptr<UIView> firstItem_;
    NSLayoutAttribute firstAttribute_ = NSLayoutAttribute::NotAnAttribute;
    NSLayoutRelation relation_ = NSLayoutRelation::Equal;
    std::weak_ptr<UIView> secondItem_;
    NSLayoutAttribute secondAttribute_ = NSLayoutAttribute::NotAnAttribute;
    double multiplier_ = 1;
    double constant_ = 0;
    // The view that holds it (UIView::addConstraint).
    std::weak_ptr<UIView> holder_;
};
