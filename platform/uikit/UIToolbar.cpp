/*
 * Lays bar button items out in a row. Each pass drops all subviews and asks every item for a view
 * at the bar's height and tint. It then sums the fixed widths, shares the width that is left among
 * the flexible spaces, and centres each view in its slot. Items get a callback that asks the bar,
 * held weakly, for another pass, and drawing fills a translucent light background with a thin dark
 * top line.
 */
#include "platform/uikit/UIToolbar.h"

#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

#include <algorithm>

namespace {
constexpr double kToolbarSideMargin = 8;
} // namespace

UIToolbar::UIToolbar() : tintColor_(UIColor::colorWithRedGreenBlueAlpha(0, 0.478, 1, 1)) {
    setOpaque(false);
}

std::shared_ptr<UIToolbar> UIToolbar::initWithFrame(const CGRect& frame) {
    auto bar = make<UIToolbar>();
    bar->setFrame(frame);
    return bar;
}

void UIToolbar::setItemsAnimated(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    // The items being replaced lose their change handlers before the list is swapped.
    for (const auto& item : items_) {
        item->setChangeHandler(nullptr);
    }
    // Null items are dropped, so layoutSubviews can dereference every item.
    std::erase(items, nullptr);
    items_ = std::move(items);
    setNeedsLayout();
}

void UIToolbar::setTintColor(std::shared_ptr<UIColor> color) {
    tintColor_ = std::move(color);
    setNeedsLayout();
}

std::shared_ptr<UIView> UIToolbar::viewForItem(const std::shared_ptr<UIBarButtonItem>& item) const {
    auto found = std::find(items_.begin(), items_.end(), item);
    // A size mismatch means the items changed since the last layout, so the indexes of the two
    // lists would not line up.
    if (found == items_.end() || itemViews_.size() != items_.size()) {
        return nullptr;
    }
    return itemViews_[static_cast<size_t>(found - items_.begin())];
}

void UIToolbar::layoutSubviews() {
    for (const auto& subview : subviews()) {
        subview->removeFromSuperview();
    }
    const double height = bounds().size.height;
    // The callback holds the bar weakly, so an item calling it does nothing once the bar is gone.
    std::weak_ptr<UIToolbar> weak = self<UIToolbar>();
    auto relayout = [weak] {
        if (auto bar = weak.lock()) {
            bar->setNeedsLayout();
        }
    };
    itemViews_.clear();
    double fixedWidth = 0;
    size_t flexibleSpaces = 0;
    for (const auto& item : items_) {
        auto view = item->barButtonView(tintColor_, height, relayout);
        if (item->isFlexibleSpace()) {
            ++flexibleSpaces;
        } else {
            fixedWidth += item->width() > 0 ? item->width() : view ? view->frame().size.width : 0;
        }
        itemViews_.push_back(std::move(view));
    }
    // Example: width 320, margins of 8 on each side and fixed items of 200 leave 104, so two
    // flexible spaces get 52 each; negative room clamps to 0.
    const double room = std::max(0.0, bounds().size.width - 2 * kToolbarSideMargin - fixedWidth);
    const double flexibleWidth =
        flexibleSpaces > 0 ? room / static_cast<double>(flexibleSpaces) : 0;
    double x = kToolbarSideMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        const auto& view = itemViews_[i];
        if (item->isFlexibleSpace()) {
            x += flexibleWidth;
            continue;
        }
        if (!view) {
            // An item without a view that is not a flexible space just takes up its own width.
            x += item->width();
            continue;
        }
        const CGSize size = view->frame().size;
        const double width = item->width() > 0 ? item->width() : size.width;
        // A custom view keeps its own size, centred in its slot.
        view->setFrame(CGRectMake(x + (width - size.width) / 2, (height - size.height) / 2,
                                  size.width, size.height));
        addSubview(view);
        x += width;
    }
}

void UIToolbar::drawRect(const CGRect& rect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) {
        return;
    }
    // A translucent near-white fill, then a half-point dark line along the top of the redrawn
    // rect.
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhiteAlpha(0.97, 0.94)->cgColor());
    CGContextFillRect(context, rect);
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhiteAlpha(0, 0.3)->cgColor());
    CGContextFillRect(context, CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, 0.5));
}
