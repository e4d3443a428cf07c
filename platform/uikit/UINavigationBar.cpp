/*
 * Draws a navigation bar for a stack of items, where the top item decides what is shown. Pushing,
 * popping or replacing the stack moves a relayout handler from the old top item to the new one, so
 * changes to the shown item re-lay the bar out. Each layout removes every subview and rebuilds a
 * left view (the left item or a back button), a right view and a centred title. Drawing fills the
 * background, extended over the status bar when the delegate reports a top-attached position, and
 * a thin bottom line.
 */
#include "platform/uikit/UINavigationBar.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGContext.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"

#include <algorithm>

namespace {
constexpr double kSideMargin = 8;
constexpr double kBarTitleSize = 17;
} // namespace

UINavigationBar::UINavigationBar()
    : tintColor_(UIColor::colorWithRedGreenBlueAlpha(0, 0.478, 1, 1)) {
    // Not opaque, because the translucent fill is drawn with alpha below 1.
    setOpaque(false);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
}

std::shared_ptr<UINavigationBar> UINavigationBar::initWithFrame(const CGRect& frame) {
    auto bar = make<UINavigationBar>();
    bar->setFrame(frame);
    return bar;
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
    // The item just beneath the top; null with fewer than two items.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void UINavigationBar::setItemsAnimated(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
    auto oldTop = topItem();
    // Null entries are dropped, and the animated flag is ignored.
    std::erase(items, nullptr);
    items_ = std::move(items);
    itemsChanged(oldTop);
}

void UINavigationBar::pushNavigationItemAnimated(const std::shared_ptr<UINavigationItem>& item,
                                                 bool) {
    // A null item or one already on the stack is refused with a log line, and the stack stays
    // unchanged.
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) {
        NSLog("UINavigationBar: an item can be pushed only once, and none is no item");
        return;
    }
    auto oldTop = topItem();
    items_.push_back(item);
    itemsChanged(oldTop);
}

std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) {
        return nullptr;
    }
    auto popped = items_.back();
    items_.pop_back();
    // The popped item is passed as the old top so that its handler is cleared.
    itemsChanged(popped);
    return popped;
}

void UINavigationBar::itemsChanged(const std::shared_ptr<UINavigationItem>& oldTop) {
    // The old top is detached before the new top is attached. If setItems keeps the same top, it
    // loses its handler and gets it back.
    if (oldTop) {
        oldTop->setChangeHandler(nullptr);
    }
    if (auto top = topItem()) {
        top->setChangeHandler(relayoutHandler());
    }
    setNeedsLayout();
}

UIBarPosition UINavigationBar::barPosition() const {
    auto delegate = this->delegate();
    // Without a delegate the bar counts as Any, and drawRect does not extend into the status bar.
    return delegate ? delegate->positionForBar(*this) : UIBarPosition::Any;
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
    setNeedsLayout();
}

void UINavigationBar::tappedBack() {
    // A set back action replaces the default pop.
    if (backAction_) {
        backAction_();
    } else {
        popNavigationItemAnimated(true);
    }
}

std::function<void()> UINavigationBar::relayoutHandler() {
    // Held weakly, so an item that keeps the handler does not keep the bar alive.
    std::weak_ptr<UINavigationBar> weak = self<UINavigationBar>();
    return [weak] {
        if (auto bar = weak.lock()) {
            bar->setNeedsLayout();
        }
    };
}

void UINavigationBar::setBarTintColor(std::shared_ptr<UIColor> color) {
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

void UINavigationBar::setTintColor(std::shared_ptr<UIColor> color) {
    tintColor_ = std::move(color);
    setNeedsLayout();
}

void UINavigationBar::setTitleTextAttributes(NSTextAttributes attributes) {
    titleTextAttributes_ = std::move(attributes);
    setNeedsLayout();
}

std::shared_ptr<UIView> UINavigationBar::viewForItem(const std::shared_ptr<UIBarButtonItem>& item) {
    return item ? item->barButtonView(tintColor_, kHeight, relayoutHandler()) : nullptr;
}

void UINavigationBar::layoutSubviews() {
    // Every layout discards all subviews, so the back button and the title label are built anew
    // each time.
    for (const auto& subview : subviews()) {
        subview->removeFromSuperview();
    }
    auto topItem = this->topItem();
    auto backItem = this->backItem();
    if (!topItem) {
        return;
    }
    double width = bounds().size.width;
    double leftEdge = kSideMargin, rightEdge = width - kSideMargin;

    std::shared_ptr<UIView> left = viewForItem(topItem->leftBarButtonItem());
    // A back button appears only when there is no left item, an item lies beneath, and the top
    // item does not hide it. Its title is the back item's back-button title, else the back item's
    // title, else "Back".
    if (!left && backItem && !topItem->hidesBackButton()) {
        auto back = backItem->backBarButtonItem();
        std::string title = back && !back->title().empty() ? back->title()
                            : backItem->title().empty()    ? "Back"
                                                           : backItem->title();
        auto button = UIBarButtonItem::titleButton("\u2039 " + title, false, tintColor_, kHeight);
        // Named by its words, without the arrow drawn before them.
        button->setAccessibilityLabel(title);
        button->addTargetActionForControlEvents(
            self<NSObject>(), [this](UIControl&) { tappedBack(); }, UIControlEventTouchUpInside);
        left = button;
    }
    if (left) {
        CGSize size = left->frame().size;
        // Centred in kHeight rather than in the bounds, so a taller bar keeps its buttons at the
        // top.
        left->setFrame(CGRectMake(leftEdge, (kHeight - size.height) / 2, size.width, size.height));
        addSubview(left);
        leftEdge += size.width;
    }
    if (auto right = viewForItem(topItem->rightBarButtonItem())) {
        CGSize size = right->frame().size;
        right->setFrame(CGRectMake(rightEdge - size.width, (kHeight - size.height) / 2, size.width,
                                   size.height));
        addSubview(right);
        rightEdge -= size.width;
    }
    // The title keeps to the middle of the bar as long as the buttons leave it room.
    double room = std::max(0.0, 2 * std::min(width / 2 - leftEdge, rightEdge - width / 2));
    if (auto titleView = topItem->titleView()) {
        CGSize size = titleView->frame().size;
        // A custom title view is narrowed to the room but keeps its own height.
        double w = std::min(size.width, room);
        titleView->setFrame(
            CGRectMake((width - w) / 2, (kHeight - size.height) / 2, w, size.height));
        addSubview(titleView);
    } else if (!topItem->title().empty()) {
        auto label = UILabel::initWithFrame(CGRectMake((width - room) / 2, 0, room, kHeight));
        label->setText(topItem->title());
        const auto& font = titleTextAttributes_.font;
        const auto& color = titleTextAttributes_.foregroundColor;
        label->setFont(font ? font : UIFont::boldSystemFontOfSize(kBarTitleSize));
        // A text colour from the title attributes wins. Otherwise the Default style uses black and
        // any other style white.
        label->setTextColor(color                              ? color
                            : barStyle_ == UIBarStyle::Default ? UIColor::blackColor()
                                                               : UIColor::whiteColor());
        label->setTextAlignment(NSTextAlignment::Center);
        addSubview(label);
    }
}

void UINavigationBar::drawRect(const CGRect& rect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) {
        return;
    }
    // A bar attached to the top also fills the status bar above it.
    const double above = barPosition() == UIBarPosition::TopAttached ? kStatusBarHeight : 0;
    CGRect background =
        CGRectMake(rect.origin.x, rect.origin.y - above, rect.size.width, rect.size.height + above);
    const double alpha = translucent_ ? 0.94 : 1.0;
    // A bar tint colour is used as given, and the translucency alpha applies only to the style
    // colours.
    auto fill = barTintColor_                      ? barTintColor_
                : barStyle_ == UIBarStyle::Default ? UIColor::colorWithWhiteAlpha(0.97, alpha)
                                                   : UIColor::colorWithWhiteAlpha(0.08, alpha);
    CGContextSetFillColorWithColor(context, fill->cgColor());
    CGContextFillRect(context, background);
    // A half-point line of 30% black runs along the bottom of the rectangle being drawn.
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhiteAlpha(0, 0.3)->cgColor());
    CGContextFillRect(context,
                      CGRectMake(rect.origin.x, CGRectGetMaxY(rect) - 0.5, rect.size.width, 0.5));
}
