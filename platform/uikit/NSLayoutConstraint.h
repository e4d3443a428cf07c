// A layout rule "item1.attribute1 = multiplier * item2.attribute2 + constant", held by a
// view and applied when that view lays out. Kept from the platform's constraints: the
// equal relation and the size and centre attributes, each constraint applied on its own
// (no solver weighs one against another; the last applied wins). A constraint moves only
// a view that does not translate its autoresizing mask into constraints. Items are held
// weakly: a view keeps constraints that name itself.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>

class UIView;

enum class NSLayoutAttribute { NotAnAttribute, Width, Height, CenterX, CenterY };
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

    // Sets the first item's attribute to the rule's value; nothing when the first item is
    // gone, translates its autoresizing mask, or the attributes make no sense together.
    void apply() const;

private:
    NSLayoutConstraint() = default;

    std::weak_ptr<UIView> firstItem_;
    NSLayoutAttribute firstAttribute_ = NSLayoutAttribute::NotAnAttribute;
    NSLayoutRelation relation_ = NSLayoutRelation::Equal;
    std::weak_ptr<UIView> secondItem_;
    NSLayoutAttribute secondAttribute_ = NSLayoutAttribute::NotAnAttribute;
    double multiplier_ = 1;
    double constant_ = 0;
};
