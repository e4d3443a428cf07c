/*
 * Builds and moves the panels that tools lay over the editor's menu. Strips and bars take the
 * menu's frame and colour and are added to the editor's view. A slide is a vertical translation
 * transform animated over kAnimationDuration; its distance runs from a view's top to the bottom of
 * the editor's view. Sliding out removes the panel when the animation ends. Items are made from
 * entries through the theme and placed left to right by layOutItems.
 */
#include "editor/PEToolPanel.h"

#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEToolbarMenuItem.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>

namespace PEToolPanel {

// No delay and default animation options.
void animate(const UIViewAnimation::Block& animations, UIViewAnimation::Completion completion) {
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        kAnimationDuration, 0, 0, animations, std::move(completion));
}

void flash(const std::shared_ptr<UIView>& item) {
    // Set before the animation, so the item starts dimmed and fades back in.
    item->setAlpha(0.2);
    animate([item] { item->setAlpha(1); });
}

std::shared_ptr<UIView> startIndicator(const std::shared_ptr<UIView>& parent,
                                       const CGPoint& centre) {
    auto indicator = PEImageEditorTheme::indicatorView();
    indicator->setCenter(centre);
    parent->addSubview(indicator);
    // The theme's view may come from a delegate and not be a spinner; it is then added but not
    // started.
    if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(indicator)) {
        spinner->startAnimating();
    }
    return indicator;
}

std::shared_ptr<UIScrollView> menuStrip(PEImageToolHost& editor) {
    auto menu = editor.menuView();
    if (!menu) {
        return nullptr;
    }
    auto strip = UIScrollView::initWithFrame(menu->frame());
    strip->setBackgroundColor(menu->backgroundColor());
    strip->setShowsHorizontalScrollIndicator(false);
    editor.view()->addSubview(strip);
    return strip;
}

// Example: a 320 by 50 menu with sideWidth 60 gives a strip from x 0 to 260 and a side column at x
// 260, 60 wide.
Bar barWithSide(PEImageToolHost& editor, double sideWidth, double sideAlpha) {
    auto menu = editor.menuView();
    if (!menu) {
        return {};
    }
    Bar bar;
    bar.container = UIView::initWithFrame(menu->frame());
    bar.container->setBackgroundColor(menu->backgroundColor());
    editor.view()->addSubview(bar.container);
    const CGSize size = bar.container->frame().size;

    bar.strip = UIScrollView::initWithFrame(CGRectMake(0, 0, size.width - sideWidth, size.height));
    bar.strip->setBackgroundColor(UIColor::clearColor());
    bar.strip->setShowsHorizontalScrollIndicator(false);
    // Items end where the strip does, so that none shows under the tool's button or past it:
    // the last one scrolls clear of the button.
    bar.strip->setClipsToBounds(true);
    bar.container->addSubview(bar.strip);

    // A width of 0 or less leaves side null.
    if (sideWidth > 0) {
        bar.side = UIView::initWithFrame(
            CGRectMake(CGRectGetMaxX(bar.strip->frame()), 0, sideWidth, size.height));
        auto colour = bar.container->backgroundColor();
        // A bar without a colour leaves the side column without one.
        bar.side->setBackgroundColor(colour ? colour->colorWithAlphaComponent(sideAlpha) : nullptr);
        bar.container->addSubview(bar.side);
    }
    return bar;
}

// Example: an editor view 568 high and a panel at y 518 give 50, which moves the panel's top
// exactly to the bottom edge.
double dropOutOfSight(PEImageToolHost& editor, const UIView& view) {
    return editor.view()->frame().size.height - view.frame().origin.y;
}

namespace {

void slideInBy(const std::shared_ptr<UIView>& panel, double drop,
               UIViewAnimation::Completion completion) {
    // The offset is set at once and then animated back to identity, so the panel starts `drop`
    // below its place.
    panel->setTransform(CGAffineTransformMakeTranslation(0, drop));
    animate([panel] { panel->setTransform(CGAffineTransformIdentity); }, std::move(completion));
}

void slideOutByAndRemove(const std::shared_ptr<UIView>& panel, double drop,
                         UIViewAnimation::Completion completion) {
    animate(
        [panel, drop] {
            // Translating the current transform lets a panel that is still sliding in leave from
            // where it stands.
            panel->setTransform(CGAffineTransformTranslate(panel->transform(), 0, drop));
        },
        [panel, completion = std::move(completion)](bool finished) {
            // Removal happens whether or not the animation finished, and before the caller's
            // completion.
            panel->removeFromSuperview();
            if (completion) {
                completion(finished);
            }
        });
}

} // namespace

void slideIn(PEImageToolHost& editor, const std::shared_ptr<UIView>& panel,
             UIViewAnimation::Completion completion) {
    slideInBy(panel, dropOutOfSight(editor, *panel), std::move(completion));
}

void slideOutAndRemove(PEImageToolHost& editor, const std::shared_ptr<UIView>& panel,
                       UIViewAnimation::Completion completion) {
    slideOutByAndRemove(panel, dropOutOfSight(editor, *panel), std::move(completion));
}

void slideIn(PEImageToolHost& editor, const Bar& bar) {
    if (bar.container && bar.strip) {
        // The strip's top within the bar is 0, so the bar travels the editor view's full height. A
        // bar without a container or strip does nothing.
        slideInBy(bar.container, dropOutOfSight(editor, *bar.strip), {});
    }
}

void slideOutAndRemove(PEImageToolHost& editor, const Bar& bar) {
    if (bar.container && bar.strip) {
        slideOutByAndRemove(bar.container, dropOutOfSight(editor, *bar.strip), {});
    }
}

// Example: three items with gap 10 sit at x 10, 90 and 170, and x ends at 240. On a 320-wide strip
// the content is 321 wide. A content height of 0 rules out vertical scrolling.
void layOutItems(UIScrollView& strip, const std::vector<std::shared_ptr<PEToolbarMenuItem>>& items,
                 double gap) {
    const double height = strip.frame().size.height;
    double x = 0;
    for (const auto& item : items) {
        item->setFrame(CGRectMake(x + gap, 0, kItemWidth, height));
        strip.addSubview(item);
        x += gap + kItemWidth;
    }
    strip.setContentSize(CGSizeMake(std::max(x, strip.frame().size.width + 1), 0));
}

void fillWithEntries(UIScrollView& strip, const PEImageToolInfo::ToolList& entries,
                     std::weak_ptr<NSObject> target, const UIGestureRecognizer::Action& action,
                     const std::function<void(const std::shared_ptr<PEToolbarMenuItem>&)>& added,
                     double gap) {
    const CGRect frame = CGRectMake(0, 0, kItemWidth, strip.frame().size.height);
    std::vector<std::shared_ptr<PEToolbarMenuItem>> items;
    for (const auto& entry : entries) {
        // Unavailable entries get no item and leave no gap.
        if (entry->available()) {
            items.push_back(PEImageEditorTheme::menuItemWithFrameTargetActionToolInfo(
                frame, target, action, entry));
        }
    }
    layOutItems(strip, items, gap);
    // Called after layout, so each item already has its frame and is in the strip.
    if (added) {
        for (const auto& item : items) {
            added(item);
        }
    }
}

} // namespace PEToolPanel
