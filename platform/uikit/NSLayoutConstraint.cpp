#include "platform/uikit/NSLayoutConstraint.h"

#include "platform/uikit/UIView.h"

#include <optional>

namespace {

bool isSize(NSLayoutAttribute attribute) {
    return attribute == NSLayoutAttribute::Width || attribute == NSLayoutAttribute::Height;
}

// The attribute of `item` as `first` sees it: sizes are the item's bounds; centres are
// taken in the coordinates of `first`'s superview, where `first`'s centre lives, so that
// any item of the same tree can serve (the superview, a sibling, a view further off).
std::optional<double> valueOf(const UIView& item, NSLayoutAttribute attribute,
                              const UIView& first) {
    switch (attribute) {
    case NSLayoutAttribute::Width:
        return item.bounds().size.width;
    case NSLayoutAttribute::Height:
        return item.bounds().size.height;
    case NSLayoutAttribute::CenterX:
    case NSLayoutAttribute::CenterY: {
        const auto superview = first.superview();
        if (!superview) {
            return std::nullopt;
        }
        const CGRect rect = item.convertRectToView(item.bounds(), superview.get());
        return attribute == NSLayoutAttribute::CenterX ? CGRectGetMidX(rect) : CGRectGetMidY(rect);
    }
    case NSLayoutAttribute::NotAnAttribute:
        break;
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<NSLayoutConstraint>
NSLayoutConstraint::constraintWithItemAttributeRelatedByToItemAttributeMultiplierConstant(
    const std::shared_ptr<UIView>& view1, NSLayoutAttribute attr1, NSLayoutRelation relation,
    const std::shared_ptr<UIView>& view2, NSLayoutAttribute attr2, double multiplier,
    double constant) {
    auto constraint = make<NSLayoutConstraint>();
    constraint->firstItem_ = view1;
    constraint->firstAttribute_ = attr1;
    constraint->relation_ = relation;
    constraint->secondItem_ = view2;
    constraint->secondAttribute_ = attr2;
    constraint->multiplier_ = multiplier;
    constraint->constant_ = constant;
    return constraint;
}

void NSLayoutConstraint::apply() const {
    const auto first = firstItem();
    if (!first || first->translatesAutoresizingMaskIntoConstraints()) {
        return;
    }
    const auto second = secondItem();
    std::optional<double> value = constant_;
    if (second && secondAttribute_ != NSLayoutAttribute::NotAnAttribute) {
        // A size follows a size and a centre a centre; a size from a position means nothing.
        if (isSize(firstAttribute_) != isSize(secondAttribute_)) {
            return;
        }
        const auto other = valueOf(*second, secondAttribute_, *first);
        value = other ? std::optional(multiplier_ * *other + constant_) : std::nullopt;
    } else if (!isSize(firstAttribute_)) {
        return; // a position needs something to stand against
    }
    if (!value) {
        return;
    }
    CGRect bounds = first->bounds();
    CGPoint center = first->center();
    switch (firstAttribute_) {
    case NSLayoutAttribute::Width:
        bounds.size.width = *value;
        first->setBounds(bounds);
        break;
    case NSLayoutAttribute::Height:
        bounds.size.height = *value;
        first->setBounds(bounds);
        break;
    case NSLayoutAttribute::CenterX:
        center.x = *value;
        first->setCenter(center);
        break;
    case NSLayoutAttribute::CenterY:
        center.y = *value;
        first->setCenter(center);
        break;
    case NSLayoutAttribute::NotAnAttribute:
        break;
    }
}
