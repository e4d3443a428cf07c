/*
 * Builds bar button items and turns each into the view a bar shows. The factory functions only
 * fill an item's fields; barButtonView then picks no view for a flexible space, else the custom
 * view, else an image button (the item's image, or a system glyph that systemImage draws into a
 * 22-point image context), else a title button from titleButton. The button's tap reaches
 * performAction through a weak reference to the item, and the bar's `changed` callback is stored
 * so that setEnabled can have the bar redraw.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/graphics/CGContext.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Added on each side of the measured title, so a 40-point title makes a 56-point button.
constexpr double kButtonPadding = 8;
constexpr double kBarButtonTitleSize = 17;
// The system items' pictures: a square of this many points.
constexpr double kGlyphSize = 22;

// A tray open at the top, with an arrow rising out of it.
void drawActionGlyph() {
    auto tray = UIBezierPath::bezierPath();
    // The tray's top edge stops at 8 and resumes at 14, leaving the gap the arrow rises through at
    // x 11.
    tray->moveToPoint(CGPointMake(8, 8));
    tray->addLineToPoint(CGPointMake(4.5, 8));
    tray->addLineToPoint(CGPointMake(4.5, 20.5));
    tray->addLineToPoint(CGPointMake(17.5, 20.5));
    tray->addLineToPoint(CGPointMake(17.5, 8));
    tray->addLineToPoint(CGPointMake(14, 8));
    tray->stroke();
    auto arrow = UIBezierPath::bezierPath();
    arrow->moveToPoint(CGPointMake(11, 14));
    arrow->addLineToPoint(CGPointMake(11, 1.5));
    // A second subpath goes from the left barb to the tip and on to the right barb, so one stroke
    // draws the whole head.
    arrow->moveToPoint(CGPointMake(7, 5.5));
    arrow->addLineToPoint(CGPointMake(11, 1.5));
    arrow->addLineToPoint(CGPointMake(15, 5.5));
    arrow->stroke();
}

// Three quarters of a circle whose open end carries an arrow head.
void drawRefreshGlyph() {
    constexpr double kPi = std::numbers::pi;
    // The arc starts at (11, 4.5), the circle's top, and sweeps three quarters to π; the head
    // drawn next has its tip at (11.5, 4.5), beside that start point.
    auto arc = UIBezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise(
        CGPointMake(11, 12), 7.5, -kPi / 2, kPi, true);
    arc->stroke();
    auto head = UIBezierPath::bezierPath();
    head->moveToPoint(CGPointMake(8, 1.5));
    head->addLineToPoint(CGPointMake(11.5, 4.5));
    head->addLineToPoint(CGPointMake(8, 7.5));
    head->stroke();
}
} // namespace

// The image and system-item constructors build on this one. The target is held only weakly, so the
// item never keeps it alive.
std::shared_ptr<UIBarButtonItem>
UIBarButtonItem::initWithTitleStyleTargetAction(std::string title, UIBarButtonItemStyle style,
                                                std::weak_ptr<NSObject> target, Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->target_ = std::move(target);
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem>
UIBarButtonItem::initWithImageStyleTargetAction(std::shared_ptr<UIImage> image,
                                                UIBarButtonItemStyle style,
                                                std::weak_ptr<NSObject> target, Action action) {
    // An image item is a title item with an empty title; barButtonView uses the image whenever one
    // is set.
    auto item = initWithTitleStyleTargetAction("", style, std::move(target), std::move(action));
    item->image_ = std::move(image);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(std::shared_ptr<UIView> view) {
    // No target or action is set, so performAction does nothing for a custom-view item; the view
    // handles its own touches.
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
    UIBarButtonSystemItem systemItem, std::weak_ptr<NSObject> target, Action action) {
    // Only Done and Cancel get a title. FlexibleSpace, Action and Refresh keep an empty title, and
    // systemItem_ decides whether they become a space or a glyph.
    std::string title;
    auto style = UIBarButtonItemStyle::Plain;
    if (systemItem == UIBarButtonSystemItem::Done) {
        title = "Done";
        style = UIBarButtonItemStyle::Done;
    } else if (systemItem == UIBarButtonSystemItem::Cancel) {
        title = "Cancel";
    }
    auto item = initWithTitleStyleTargetAction(std::move(title), style, std::move(target),
                                               std::move(action));
    item->systemItem_ = systemItem;
    return item;
}

void UIBarButtonItem::setEnabled(bool enabled) {
    // An unchanged value returns early, so the bar is not asked to rebuild for nothing.
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (changeHandler_) {
        changeHandler_();
    }
}

void UIBarButtonItem::performAction() {
    if (!enabled_ || !action_) {
        return;
    }
    // The action runs only while the target is alive, yet it receives the item, not the target.
    if (auto target = target_.lock()) {
        action_(*this);
    }
}

std::shared_ptr<UIImage> UIBarButtonItem::systemImage(const std::shared_ptr<UIColor>& tint) const {
    // Only Action and Refresh have glyphs. Done and Cancel are drawn as titles, and a flexible
    // space has no view.
    if (systemItem_ != UIBarButtonSystemItem::Action &&
        systemItem_ != UIBarButtonSystemItem::Refresh) {
        return nullptr;
    }
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(kGlyphSize, kGlyphSize), false, 0);
    auto context = UIGraphicsGetCurrentContext();
    // Even when no context was made, the image context is ended, so each begin stays paired with
    // an end.
    if (!context) {
        UIGraphicsEndImageContext();
        return nullptr;
    }
    CGContextSetStrokeColorWithColor(context, tint->cgColor());
    CGContextSetLineWidth(context, 1.5);
    if (systemItem_ == UIBarButtonSystemItem::Action) {
        drawActionGlyph();
    } else {
        drawRefreshGlyph();
    }
    // The image must be taken before the context is ended.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<UIButton> UIBarButtonItem::titleButton(const std::string& title, bool bold,
                                                       const std::shared_ptr<UIColor>& tint,
                                                       double height) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setTitleForState(title, UIControlStateNormal);
    button->setTitleColorForState(tint, UIControlStateNormal);
    // The font is set before measuring, because the width below is measured with the label's font.
    button->titleLabel()->setFont(bold ? UIFont::boldSystemFontOfSize(kBarButtonTitleSize)
                                       : UIFont::systemFontOfSize(kBarButtonTitleSize));
    NSTextAttributes attributes;
    attributes.font = button->titleLabel()->font();
    double width =
        NSStringDrawing::sizeWithAttributes(title, attributes).width + 2 * kButtonPadding;
    // The width is rounded up to whole points: a 40.3-point title plus 16 of padding gives 57.
    button->setFrame(CGRectMake(0, 0, std::ceil(width), height));
    return button;
}

std::shared_ptr<UIView> UIBarButtonItem::barButtonView(const std::shared_ptr<UIColor>& barTint,
                                                       double height,
                                                       std::function<void()> changed) {
    // The order gives a flexible space no view, then the custom view as it stands, untinted and
    // unsized.
    if (isFlexibleSpace()) {
        return nullptr;
    }
    if (customView_) {
        return customView_;
    }
    // The item's own tint wins over the bar's.
    const auto tint = tintColor_ ? tintColor_ : barTint;
    std::shared_ptr<UIButton> button;
    // An explicit image beats the system glyph. The button is at least square: a 30-point picture
    // in a 44-point bar gets 44 by 44, and a 60-point one gets 60 by 44.
    if (auto picture = image_ ? image_ : systemImage(tint)) {
        button = UIButton::buttonWithType(UIButtonType::System);
        button->setImageForState(picture, UIControlStateNormal);
        button->setFrame(CGRectMake(0, 0, std::max(height, picture->size().width), height));
    } else {
        button = titleButton(title_, style_ == UIBarButtonItemStyle::Done, tint, height);
    }
    // A set width overrides the content width, whether the button shows a picture or a title.
    if (width_ > 0) {
        button->setFrame(CGRectMake(0, 0, width_, height));
    }
    button->setEnabled(enabled_);
    // Each call replaces the handler, so only the bar that built the latest view hears of changes.
    changeHandler_ = std::move(changed);
    if (!accessibilityLabel_.empty()) {
        button->setAccessibilityLabel(accessibilityLabel_);
    }
    // The item is captured weakly, so the button does not own it; once the item is gone, a tap
    // does nothing.
    std::weak_ptr<UIBarButtonItem> weakItem = self<UIBarButtonItem>();
    button->addTargetActionForControlEvents(
        self<NSObject>(),
        [weakItem](UIControl&) {
            if (auto item = weakItem.lock()) {
                item->performAction();
            }
        },
        UIControlEventTouchUpInside);
    return button;
}
