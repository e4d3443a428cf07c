/*
 * Builds a table row cell, then lays it out and draws it. setUp runs once through
 * makeWithStyleReuseIdentifier and creates the content view with its image view and labels.
 * layoutSubviews divides the width among the image, the title, the detail and the accessory.
 * drawRect paints the selection background, the accessory mark and the separator. Each setter only
 * stores its value and marks the cell for layout or drawing, so a change shows on the next pass.
 * separatorHeight links layout and drawing: while a separator is shown, the content stops that
 * many points above the bottom.
 */
#include "platform/uikit/UITableViewCell.h"

#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

namespace {
// The platform's look: a light grey selection, a grey chevron, a tinted check mark and a
// hairline separator.
const CGColor kSelectionColor = CGColorMake(0xD9 / 255.0, 0xD9 / 255.0, 0xD9 / 255.0, 1);
const CGColor kChevronColor = CGColorMake(0xC7 / 255.0, 0xC7 / 255.0, 0xCC / 255.0, 1);
const CGColor kCheckmarkColor = CGColorMake(0, 0x7A / 255.0, 1, 1);
const CGColor kSeparatorColor = CGColorMake(0xC8 / 255.0, 0xC7 / 255.0, 0xCC / 255.0, 1);
// The frame a fresh cell has until something sets another one.
constexpr CGFloat kDefaultWidth = 320;
constexpr CGFloat kDefaultHeight = 44;
} // namespace

std::shared_ptr<UITableViewCell>
UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle style,
                                              std::string reuseIdentifier) {
    return makeWithStyleReuseIdentifier<UITableViewCell>(style, std::move(reuseIdentifier));
}

// Runs once after construction. The content view starts at the cell's bounds and resizes with it,
// though layoutSubviews later sets its frame directly. Only the Value1 style has a detail label,
// which is why later code tests detailTextLabel_ for null.
void UITableViewCell::setUp(UITableViewCellStyle style, std::string reuseIdentifier) {
    reuseIdentifier_ = std::move(reuseIdentifier);
    setFrame(CGRectMake(0, 0, kDefaultWidth, kDefaultHeight));
    setBackgroundColor(UIColor::whiteColor());
    contentView_ = UIView::initWithFrame(bounds());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                      UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    imageView_ = UIImageView::initWithFrame(CGRectZero);
    contentView_->addSubview(imageView_);
    textLabel_ = UILabel::initWithFrame(CGRectZero);
    contentView_->addSubview(textLabel_);
    if (style == UITableViewCellStyle::Value1) {
        detailTextLabel_ = UILabel::initWithFrame(CGRectZero);
        detailTextLabel_->setTextColor(UIColor::colorWithRedGreenBlueAlpha(0.56, 0.56, 0.58, 1));
        detailTextLabel_->setTextAlignment(NSTextAlignment::Right);
        contentView_->addSubview(detailTextLabel_);
    }
    setNeedsLayout();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    // The same view again changes nothing, and no layout or drawing is requested.
    if (accessoryView_ == view) {
        return;
    }
    // The old view leaves the cell. A null view means the accessory type is drawn again.
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        addSubview(accessoryView_);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void UITableViewCell::setSeparatorInset(const UIEdgeInsets& inset) {
    separatorInset_ = inset;
    setNeedsDisplay();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    setNeedsDisplay();
}

void UITableViewCell::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void UITableViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void UITableViewCell::setShowsSeparator(bool shows) {
    // Only a real change marks the cell. The separator height moves the content's bottom edge, so
    // layout is needed as well as drawing.
    if (showsSeparator_ != shows) {
        showsSeparator_ = shows;
        setNeedsLayout();
        setNeedsDisplay();
    }
}

CGFloat UITableViewCell::separatorHeight() const {
    // One device pixel in points: 0.5 at scale 2, about 0.333 at scale 3. It is zero when no
    // separator is shown.
    return showsSeparator_ ? 1 / UIScreen::mainScreen()->scale() : 0;
}

void UITableViewCell::prepareForReuse() {
    // setUp creates textLabel_ and imageView_ together, so one test covers both. accessoryView_ is
    // left as it is, so a reused cell keeps it.
    if (textLabel_) {
        textLabel_->setText("");
        imageView_->setImage(nullptr);
    }
    if (detailTextLabel_) {
        detailTextLabel_->setText("");
    }
    // setAccessoryType also marks layout, so the room a drawn accessory took goes back to the
    // content.
    setAccessoryType(UITableViewCellAccessoryType::None);
    setSelected(false);
    setHighlighted(false);
}

std::string UITableViewCell::accessibilityLabel() const {
    const std::string own = UIView::accessibilityLabel();
    // A label set on the view itself wins. Otherwise the title text is used, so a row is found by
    // what it shows.
    return own.empty() && textLabel_ ? textLabel_->text() : own;
}

void UITableViewCell::layoutSubviews() {
    // Without a content view, setUp has not run and there is nothing to place.
    if (!contentView_) {
        return;
    }
    const CGSize size = bounds().size;
    // Example: a 44-point row at scale 2 with a separator gives content 43.5 points high.
    const CGFloat rowHeight = std::max<CGFloat>(0, size.height - separatorHeight());
    CGFloat accessory = accessoryType_ == UITableViewCellAccessoryType::None ? 0 : kAccessoryWidth;
    // An accessory view's own width plus a margin replaces the fixed room of a drawn accessory. A
    // 30-wide view in a 320 cell sits at x 275, and the content is 320 - 45 = 275 wide.
    if (accessoryView_) {
        const CGSize own = accessoryView_->frame().size;
        accessoryView_->setFrame(CGRectMake(size.width - kMargin - own.width,
                                            (rowHeight - own.height) / 2, own.width, own.height));
        accessory = own.width + kMargin;
    }
    const CGRect content =
        CGRectMake(0, 0, std::max<CGFloat>(0, size.width - accessory), rowHeight);
    contentView_->setFrame(content);
    // The image at its own size (shrunk to the row's height), centred on the row.
    CGFloat textLeft = kMargin;
    const auto image = imageView_->image();
    // An image of zero height gets no frame, which also keeps the width calculation below from
    // dividing by zero. Example: a 60 by 80 image in a 43.5 row shrinks to 43.5 high and 60 × 43.5
    // / 80 = 32.625 wide, so the text starts at 15 + 32.625 + 15.
    if (image && image->size().height > 0) {
        const CGFloat height = std::min(image->size().height, content.size.height);
        const CGFloat width = image->size().width * height / image->size().height;
        imageView_->setFrame(
            CGRectMake(kMargin, (content.size.height - height) / 2, width, height));
        textLeft += width + kMargin;
    } else {
        imageView_->setFrame(CGRectZero);
    }
    CGFloat textRight = content.size.width - kMargin;
    // The detail takes its fitting width from the right, capped at the room left after the image.
    // The title fills what remains, with a margin between them only when the detail has some
    // width.
    if (detailTextLabel_) {
        const CGFloat width = std::min(
            detailTextLabel_->sizeThatFits(CGSizeMake(content.size.width, content.size.height))
                .width,
            std::max<CGFloat>(0, textRight - textLeft));
        detailTextLabel_->setFrame(CGRectMake(textRight - width, 0, width, content.size.height));
        textRight -= width > 0 ? width + kMargin : 0;
    }
    textLabel_->setFrame(
        CGRectMake(textLeft, 0, std::max<CGFloat>(0, textRight - textLeft), content.size.height));
}

void UITableViewCell::drawRect(const CGRect&) {
    const auto context = UIGraphicsGetCurrentContext();
    // Drawing needs a current context; without one nothing is painted.
    if (!context) {
        return;
    }
    const CGSize size = bounds().size;
    // Selected and highlighted show the same grey, and the None style turns it off for both.
    if ((selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyle::None) {
        CGContextSetFillColorWithColor(context, kSelectionColor);
        CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
    }
    // The accessory marks centre on the content's height, not the whole cell's, so a separator
    // does not shift them.
    const CGFloat middle = (size.height - separatorHeight()) / 2;
    const CGFloat right = size.width - kMargin;
    // The row's own accessory view stands in for the accessory's drawing.
    const auto drawn = accessoryView_ ? UITableViewCellAccessoryType::None : accessoryType_;
    // The chevron's tip touches the right margin. Its arms reach 8 points left and 6.5 points up
    // and down.
    if (drawn == UITableViewCellAccessoryType::DisclosureIndicator) {
        CGContextSetStrokeColorWithColor(context, kChevronColor);
        CGContextSetLineWidth(context, 2);
        CGContextMoveToPoint(context, right - 8, middle - 6.5);
        CGContextAddLineToPoint(context, right, middle);
        CGContextAddLineToPoint(context, right - 8, middle + 6.5);
        CGContextStrokePath(context);
    } else if (drawn == UITableViewCellAccessoryType::Checkmark) {
        CGContextSetStrokeColorWithColor(context, kCheckmarkColor);
        CGContextSetLineWidth(context, 2);
        CGContextMoveToPoint(context, right - 14, middle);
        CGContextAddLineToPoint(context, right - 9, middle + 5);
        CGContextAddLineToPoint(context, right, middle - 6);
        CGContextStrokePath(context);
    }
    // The separator fills the bottom separatorHeight of the cell between the insets. With the
    // default left inset of 15, it is 305 wide on a 320 cell.
    if (showsSeparator_) {
        CGContextSetFillColorWithColor(context, kSeparatorColor);
        const CGFloat left = separatorInset_.left;
        CGContextFillRect(
            context, CGRectMake(left, size.height - separatorHeight(),
                                std::max<CGFloat>(0, size.width - left - separatorInset_.right),
                                separatorHeight()));
    }
}
