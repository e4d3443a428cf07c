// A button of a navigation bar or a toolbar: a title, an image, a custom view or one of
// the platform's own items, and what it does. Bars draw an item of the Done style in bold.
#pragma once

#include "platform/base/NSObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIButton;
class UIColor;
class UIImage;
class UIView;

enum class UIBarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
// The platform's own items, numbered as it numbers them; only those the system uses.
enum class UIBarButtonSystemItem {
    Done = 0,
    Cancel = 1,
    FlexibleSpace = 5,
    Action = 9,
    Refresh = 13
};

class UIBarButtonItem : public NSObject {
    NS_OBJECT(UIBarButtonItem)
public:
    // The action runs while the target lives.
    using Action = std::function<void(UIBarButtonItem&)>;

    static std::shared_ptr<UIBarButtonItem>
    initWithTitleStyleTargetAction(std::string title, UIBarButtonItemStyle style,
                                   std::weak_ptr<NSObject> target, Action action);
    static std::shared_ptr<UIBarButtonItem>
    initWithImageStyleTargetAction(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                   std::weak_ptr<NSObject> target, Action action);
    static std::shared_ptr<UIBarButtonItem> initWithCustomView(std::shared_ptr<UIView> view);
    // The platform's item: "Done" in the Done style, "Cancel" plain, a space that a toolbar
    // shares out among its flexible spaces, and the action (a tray with an arrow rising
    // out of it) and refresh (a circling arrow) pictures, drawn in the bar's tint.
    static std::shared_ptr<UIBarButtonItem>
    initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItem systemItem,
                                            std::weak_ptr<NSObject> target, Action action);

    const std::string& title() const { return title_; }
    std::shared_ptr<UIImage> image() const { return image_; }
    std::shared_ptr<UIView> customView() const { return customView_; }
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style) { style_ = style; }
    const std::optional<UIBarButtonSystemItem>& systemItem() const { return systemItem_; }
    bool isFlexibleSpace() const { return systemItem_ == UIBarButtonSystemItem::FlexibleSpace; }
    // The item's width in points; 0 lets the bar size it to its content.
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    std::shared_ptr<UIColor> tintColor() const { return tintColor_; }
    void setTintColor(std::shared_ptr<UIColor> color) { tintColor_ = std::move(color); }
    // What a finger or a screen reader finds the item by; a picture item has no title.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    bool isEnabled() const { return enabled_; }
    // A bar showing the item redraws its button, so a disabled item looks disabled at once.
    void setEnabled(bool enabled);
    // Told when the item's look changes, by the bar that shows the item.
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }
    // What a tap on the item does.
    void performAction();

    // What a bar of `height` points shows for the item, in the bar's tint unless the item
    // has its own: its custom view, or a button with its picture or title whose tap
    // performs the action. The bar makes the view anew on each layout, and is told through
    // `changed` when the item's look changes. A flexible space has no view.
    std::shared_ptr<UIView> barButtonView(const std::shared_ptr<UIColor>& barTint, double height,
                                          std::function<void()> changed);
    // A bar's title button, bold or not, as wide as its title and `height` high.
    static std::shared_ptr<UIButton> titleButton(const std::string& title, bool bold,
                                                 const std::shared_ptr<UIColor>& tint,
                                                 double height);

private:
    // The picture of a system item drawn in `tint`; null for items without one.
    std::shared_ptr<UIImage> systemImage(const std::shared_ptr<UIColor>& tint) const;

    std::string title_;
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIView> customView_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
    std::optional<UIBarButtonSystemItem> systemItem_;
    double width_ = 0;
    std::shared_ptr<UIColor> tintColor_;
    std::string accessibilityLabel_;
    bool enabled_ = true;
    std::weak_ptr<NSObject> target_;
    Action action_;
    std::function<void()> changeHandler_;
};
