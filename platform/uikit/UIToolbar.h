// A bar of buttons, usually along the bottom of a screen: its items stand in a row, each
// as wide as its content (or its own width), and whatever room is left is shared equally
// among the flexible spaces between them. Items change look (enabled or not) in place;
// setting new items lays the bar out again. The platform's fade between item sets is not
// drawn.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <vector>

class UIBarButtonItem;
class UIColor;

class UIToolbar : public UIView {
    NS_OBJECT(UIToolbar)
public:
    static constexpr double kHeight = 44;

    static std::shared_ptr<UIToolbar> initWithFrame(const CGRect& frame);
    static std::shared_ptr<UIToolbar> alloc() { return initWithFrame(CGRectZero); }

    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    void setItemsAnimated(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated);
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
        setItemsAnimated(std::move(items), false);
    }
    // The colour of the items' titles and pictures.
    std::shared_ptr<UIColor> tintColor() const { return tintColor_; }
    void setTintColor(std::shared_ptr<UIColor> color);
    // The view standing for the item on the bar after its last layout; null for a flexible
    // space and for an item the bar does not hold.
    std::shared_ptr<UIView> viewForItem(const std::shared_ptr<UIBarButtonItem>& item) const;

    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;

protected:
    UIToolbar();

private:
    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    // The views of the items, in the items' order (null for flexible spaces).
    std::vector<std::shared_ptr<UIView>> itemViews_;
    std::shared_ptr<UIColor> tintColor_;
};
