#include "platform/uikit/NSLayoutConstraint.h"

#include "platform/uikit/UILayoutGuideView.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <optional>

namespace {

enum class Kind { None, Size, Centre, Edge };

Kind kindOf(NSLayoutAttribute attribute) {
    switch (attribute) {
    case NSLayoutAttribute::Width:
    case NSLayoutAttribute::Height:
        return Kind::Size;
    case NSLayoutAttribute::CenterX:
    case NSLayoutAttribute::CenterY:
        return Kind::Centre;
    case NSLayoutAttribute::Top:
    case NSLayoutAttribute::Bottom:
    case NSLayoutAttribute::Leading:
    case NSLayoutAttribute::Trailing:
        return Kind::Edge;
    case NSLayoutAttribute::NotAnAttribute:
        break;
    }
    return Kind::None;
}

bool isVertical(NSLayoutAttribute attribute) {
    return attribute == NSLayoutAttribute::Height || attribute == NSLayoutAttribute::CenterY ||
           attribute == NSLayoutAttribute::Top || attribute == NSLayoutAttribute::Bottom;
}

// Positions (centres and edges) may stand against each other on the same axis; a size
// follows only a size.
bool compatible(NSLayoutAttribute first, NSLayoutAttribute second) {
    const Kind a = kindOf(first);
    const Kind b = kindOf(second);
    if (a == Kind::Size || b == Kind::Size) {
        return a == b;
    }
    return isVertical(first) == isVertical(second);
}

unsigned edgeBit(NSLayoutAttribute attribute) {
    return 1u << static_cast<unsigned>(attribute);
}

// The attribute of `item` as `first` sees it: sizes are the item's bounds; positions are
// taken in the coordinates of `first`'s superview, where `first`'s frame lives, so that
// any item of the same tree can serve (the superview, a sibling, a view further off, a
// layout guide).
std::optional<double> valueOf(const UIView& item, NSLayoutAttribute attribute,
                              const UIView& first) {
    const auto* guide = dynamic_cast<const UILayoutGuideView*>(&item);
    const CGRect own = guide ? guide->layoutFrame() : item.bounds();
    if (kindOf(attribute) == Kind::Size) {
        return attribute == NSLayoutAttribute::Width ? own.size.width : own.size.height;
    }
    const auto superview = first.superview();
    if (!superview) {
        return std::nullopt;
    }
    const auto guideOwner = guide ? guide->superview() : nullptr;
    if (guide && !guideOwner) {
        return std::nullopt;
    }
    const CGRect rect = guide ? guideOwner->convertRectToView(own, superview.get())
                              : item.convertRectToView(own, superview.get());
    switch (attribute) {
    case NSLayoutAttribute::CenterX:
        return CGRectGetMidX(rect);
    case NSLayoutAttribute::CenterY:
        return CGRectGetMidY(rect);
    case NSLayoutAttribute::Top:
        return CGRectGetMinY(rect);
    case NSLayoutAttribute::Bottom:
        return CGRectGetMaxY(rect);
    case NSLayoutAttribute::Leading:
        return CGRectGetMinX(rect);
    case NSLayoutAttribute::Trailing:
        return CGRectGetMaxX(rect);
    default:
        return std::nullopt;
    }
}

// Moves `low`/`high` (an edge pair of one axis) so that the edge `setLow` or not lands on
// `value`: the whole span moves unless the other edge is pinned, then it stretches.
void placeEdge(double& origin, double& length, bool setLow, bool otherPinned, double value) {
    if (setLow) {
        const double high = origin + length;
        origin = value;
        if (otherPinned) {
            length = std::max(0.0, high - value);
        }
    } else if (otherPinned) {
        length = std::max(0.0, value - origin);
    } else {
        origin = value - length;
    }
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

void NSLayoutConstraint::setConstant(double constant) {
    constant_ = constant;
    if (auto holder = holder_.lock()) {
        holder->setNeedsLayout();
    }
}

void NSLayoutConstraint::applyConstraints(
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& all) {
    PassEdges edges;
    for (const auto& constraint : all) {
        constraint->applyInPass(edges);
    }
}

void NSLayoutConstraint::apply() const {
    PassEdges edges;
    applyInPass(edges);
}

void NSLayoutConstraint::applyInPass(PassEdges& edges) const {
    const auto first = firstItem();
    if (!first || first->translatesAutoresizingMaskIntoConstraints()) {
        return;
    }
    const auto second = secondItem();
    // A rule relates views of its holder's tree: a view taken out of it (an ad moved onto a
    // screen of its own) keeps the frame it is given there, and is laid out by the rule
    // again once it is back.
    const auto holder = holder_.lock();
    if (holder && (!first->isDescendantOfView(holder.get()) ||
                   (second && !second->isDescendantOfView(holder.get())))) {
        return;
    }
    std::optional<double> value = constant_;
    if (second && secondAttribute_ != NSLayoutAttribute::NotAnAttribute) {
        if (!compatible(firstAttribute_, secondAttribute_)) {
            return;
        }
        const auto other = valueOf(*second, secondAttribute_, *first);
        value = other ? std::optional(multiplier_ * *other + constant_) : std::nullopt;
    } else if (kindOf(firstAttribute_) != Kind::Size) {
        return; // a position needs something to stand against
    }
    if (!value) {
        return;
    }
    CGRect bounds = first->bounds();
    CGPoint center = first->center();
    // The frame's edges as they stand (a view laid out by constraints is not transformed).
    CGRect frame = CGRectMake(center.x - bounds.size.width / 2, center.y - bounds.size.height / 2,
                              bounds.size.width, bounds.size.height);
    unsigned& pinned = edges[first.get()];
    using A = NSLayoutAttribute;
    switch (firstAttribute_) {
    case A::Width:
        frame.origin.x = center.x - *value / 2;
        frame.size.width = *value;
        break;
    case A::Height:
        frame.origin.y = center.y - *value / 2;
        frame.size.height = *value;
        break;
    case A::CenterX:
        frame.origin.x = *value - frame.size.width / 2;
        break;
    case A::CenterY:
        frame.origin.y = *value - frame.size.height / 2;
        break;
    case A::Top:
        placeEdge(frame.origin.y, frame.size.height, true, pinned & edgeBit(A::Bottom), *value);
        break;
    case A::Bottom:
        placeEdge(frame.origin.y, frame.size.height, false, pinned & edgeBit(A::Top), *value);
        break;
    case A::Leading:
        placeEdge(frame.origin.x, frame.size.width, true, pinned & edgeBit(A::Trailing), *value);
        break;
    case A::Trailing:
        placeEdge(frame.origin.x, frame.size.width, false, pinned & edgeBit(A::Leading), *value);
        break;
    case A::NotAnAttribute:
        return;
    }
    if (kindOf(firstAttribute_) == Kind::Edge) {
        pinned |= edgeBit(firstAttribute_);
    }
    if (frame.size != bounds.size) {
        bounds.size = frame.size;
        first->setBounds(bounds);
    }
    const CGPoint moved = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    if (moved != center) {
        first->setCenter(moved);
    }
}
