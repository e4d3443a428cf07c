/*
 * Implements the button's per-state values and how it draws them. Each setter stores its value in
 * a UIControlStateValues table and, except for the shadow colour, marks the button for redisplay;
 * the current* accessors read those tables for the control's state. drawRect composes the
 * background, image and title from them and measures the title with the font of the lazily created
 * title label; layoutSubviews only pushes the effective title colour into that label.
 */
#include "platform/uikit/UIButton.h"

#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/ViewRenderer.h"

#include <algorithm>

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    auto button = make<UIButton>();
    button->buttonType_ = type;
    return button;
}

std::shared_ptr<UIButton> UIButton::initWithFrame(const CGRect& frame) {
    // A button made this way keeps the Custom type.
    auto button = make<UIButton>();
    button->setFrame(frame);
    return button;
}

void UIButton::setTitleForState(std::string title, unsigned state) {
    titles_.set(std::move(title), state);
    setNeedsDisplay();
}

std::string UIButton::titleForState(unsigned state) const {
    return titles_.get(state);
}

void UIButton::setTitleColorForState(std::shared_ptr<UIColor> color, unsigned state) {
    titleColors_.set(std::move(color), state);
    setNeedsDisplay();
}

std::shared_ptr<UIColor> UIButton::titleColorForState(unsigned state) const {
    return titleColors_.get(state);
}

void UIButton::setTitleShadowColorForState(std::shared_ptr<UIColor> color, unsigned state) {
    // No redisplay is needed here, since drawRect draws no shadow.
    titleShadowColors_.set(std::move(color), state);
}

std::shared_ptr<UIColor> UIButton::titleShadowColorForState(unsigned state) const {
    return titleShadowColors_.get(state);
}

std::shared_ptr<UIColor> UIButton::effectiveTitleColor() const {
    if (auto color = currentTitleColor()) {
        return color;
    }
    // With no colour for the state, a system button falls back to a fixed tint colour and a custom
    // one to white.
    return buttonType_ == UIButtonType::System ? UIColor::colorWithRedGreenBlueAlpha(0, 0.478, 1, 1)
                                               : UIColor::whiteColor();
}

void UIButton::setImageForState(std::shared_ptr<UIImage> image, unsigned state) {
    images_.set(std::move(image), state);
    setNeedsDisplay();
}

std::shared_ptr<UIImage> UIButton::imageForState(unsigned state) const {
    return images_.get(state);
}

void UIButton::setBackgroundImageForState(std::shared_ptr<UIImage> image, unsigned state) {
    backgroundImages_.set(std::move(image), state);
    setNeedsDisplay();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(unsigned state) const {
    return backgroundImages_.get(state);
}

std::string UIButton::accessibilityLabel() const {
    std::string label = UIControl::accessibilityLabel();
    return label.empty() ? currentTitle() : label;
}

std::shared_ptr<UILabel> UIButton::titleLabel() const {
    // The label is created on first use with the bounds at that moment; mutable lets const callers
    // create it.
    if (!titleLabel_) {
        titleLabel_ = UILabel::initWithFrame(bounds());
        titleLabel_->setFont(UIFont::systemFontOfSize(15));
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
    }
    return titleLabel_;
}

void UIButton::layoutSubviews() {
    UIControl::layoutSubviews();
    // The base layout runs first, then the label takes the colour for the state it is in now.
    titleLabel()->setTextColor(effectiveTitleColor());
}

void UIButton::drawRect(const CGRect& rect) {
    // A disabled system button is drawn faded, its tinted title and its picture alike.
    const double enabledAlpha =
        buttonType_ == UIButtonType::System && !isEnabled() ? kDisabledSystemAlpha : 1.0;
    // A highlighted, disabled system button draws its pictures at 0.6 × 0.35 = 0.21 alpha.
    double pictureAlpha =
        (isHighlighted() && adjustsImageWhenHighlighted_ ? 0.6 : 1.0) * enabledAlpha;
    if (auto background = currentBackgroundImage()) {
        background->drawInRectBlendModeAlpha(rect, kCGBlendModeNormal, pictureAlpha);
    }
    auto image = currentImage();
    std::string title = currentTitle();
    CGSize imageSize = image ? image->size() : CGSizeZero;
    // Only an image larger than the rect is shrunk, keeping its aspect ratio; a smaller one keeps
    // its size.
    if (imageSize.width > rect.size.width || imageSize.height > rect.size.height) {
        CGRect fitted = UIImageView::imageRectForContentMode(UIViewContentMode::ScaleAspectFit,
                                                             imageSize, rect.size);
        imageSize = fitted.size;
    }
    auto label = titleLabel();
    NSTextAttributes attributes;
    attributes.font = label->font();
    auto color = effectiveTitleColor();
    double red = 0, green = 0, blue = 0, alpha = 1;
    // The colour is faded only when its RGBA components can be read; an alpha of 1 becomes 0.35.
    if (enabledAlpha < 1 && color->getRedGreenBlueAlpha(&red, &green, &blue, &alpha)) {
        color = color->colorWithAlphaComponent(alpha * enabledAlpha);
    }
    attributes.foregroundColor = color;
    CGSize titleSize =
        title.empty() ? CGSizeZero : NSStringDrawing::sizeWithAttributes(title, attributes);
    // The title is clipped to the room left beside the image.
    titleSize.width = std::min(titleSize.width, rect.size.width - imageSize.width);
    // The image and title are centred as a pair: in a 100-point rect with a 20-point image and a
    // 50-point title, x is 15, so the image sits at 15 and the title at 35.
    double x = (rect.size.width - imageSize.width - titleSize.width) / 2;
    if (image) {
        image->drawInRectBlendModeAlpha(
            CGRectMake(rect.origin.x + x, rect.origin.y + (rect.size.height - imageSize.height) / 2,
                       imageSize.width, imageSize.height),
            kCGBlendModeNormal, pictureAlpha);
    }
    if (!title.empty()) {
        NSStringDrawing::drawInRectWithAttributes(
            title,
            CGRectMake(rect.origin.x + x + imageSize.width,
                       rect.origin.y + (rect.size.height - titleSize.height) / 2, titleSize.width,
                       titleSize.height),
            attributes);
    }
    // The label is never a subview drawn by itself, so its border is painted here, moved into the
    // label's frame; saving and restoring the state keeps the translation from leaking into later
    // drawing.
    if (label->layer()->borderWidth() > 0) {
        if (auto context = UIGraphicsGetCurrentContext()) {
            const CGRect frame = label->frame();
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, rect.origin.x + frame.origin.x,
                                  rect.origin.y + frame.origin.y);
            ViewRenderer::paintBorder(*label->layer(), label->bounds(), context);
            CGContextRestoreGState(context);
        }
    }
}
