/*
 * A single-line editable text field. Editing starts when a touch ends inside it. Typed text
 * arrives through insertText and deleteBackward, which append at the end or delete from the end.
 * Each stage (begin, end, change, return) first asks the delegate, then sends the matching control
 * event. becomeFirstResponder and didResignFirstResponder keep editing_ in step with first
 * responder status, and drawRect uses it to draw a caret after the text. Empty text shows the
 * placeholder in grey instead.
 */
#include "platform/uikit/UITextField.h"

#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/TextEditing.h"
#include "platform/uikit/UIGraphics.h"

namespace {
constexpr double kTextFieldFontSize = 17;
} // namespace

UITextField::UITextField()
    : font_(UIFont::systemFontOfSize(kTextFieldFontSize)), textColor_(UIColor::blackColor()) {
    // Not opaque, so whatever is behind the field shows around the text.
    setOpaque(false);
}

std::shared_ptr<UITextField> UITextField::initWithFrame(const CGRect& frame) {
    auto field = make<UITextField>();
    field->setFrame(frame);
    return field;
}

void UITextField::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

void UITextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void UITextField::setFont(std::shared_ptr<UIFont> font) {
    // Null falls back to the defaults, so drawing uses font_ and textColor_ without checks.
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(kTextFieldFontSize);
    setNeedsDisplay();
}

void UITextField::setTextColor(std::shared_ptr<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}

// Editing

bool UITextField::becomeFirstResponder() {
    // Already editing: succeed without asking the delegate or sending any events again.
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // Delegate calls and control event targets might drop the last reference to the field, so
    // keepAlive holds it until the method returns.
    const auto keepAlive = self<UITextField>();
    if (const auto delegate = delegate_.lock();
        delegate && !delegate->textFieldShouldBeginEditing(*this)) {
        return false;
    }
    // The delegate was asked before the responder change, so a refusal leaves the current first
    // responder in place.
    if (!UIControl::becomeFirstResponder()) {
        return false;
    }
    editing_ = true;
    setNeedsDisplay();
    // The first lock lived only inside the if statement, so the delegate is locked again here.
    if (const auto delegate = delegate_.lock()) {
        delegate->textFieldDidBeginEditing(*this);
    }
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder()) {
        return true;
    }
    // A refusal keeps the field first responder. editing_ is cleared later, in
    // didResignFirstResponder, not here.
    if (const auto delegate = delegate_.lock();
        delegate && !delegate->textFieldShouldEndEditing(*this)) {
        return false;
    }
    return UIControl::resignFirstResponder();
}

void UITextField::didResignFirstResponder() {
    // Ending editing twice does nothing the second time.
    if (!editing_) {
        return;
    }
    const auto keepAlive = self<UITextField>();
    editing_ = false;
    setNeedsDisplay();
    if (const auto delegate = delegate_.lock()) {
        delegate->textFieldDidEndEditing(*this);
    }
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
}

void UITextField::endTrackingWithTouchWithEvent(const UITouch* touch, const UIEvent* event) {
    // Only a touch that ends inside the field starts editing.
    if (touch && isTouchInside()) {
        becomeFirstResponder();
    }
}

void UITextField::insertText(const std::string& text) {
    // A newline never enters the text; it acts as the return key. The delegate can stop the
    // EditingDidEndOnExit event by answering false, and editing does not end here.
    if (text == "\n") {
        const auto keepAlive = self<UITextField>();
        const auto delegate = delegate_.lock();
        if (!delegate || delegate->textFieldShouldReturn(*this)) {
            sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        }
        return;
    }
    // Appends at the end: for the text "ab" the range is {2, 0}.
    replaceCharactersInRange(NSMakeRange(text_.size(), 0), text);
}

void UITextField::deleteBackward() {
    // Empty text is left alone. TextEditing picks the range of the last character.
    if (!text_.empty()) {
        replaceCharactersInRange(TextEditing::lastCharacterRange(text_), "");
    }
}

void UITextField::replaceCharactersInRange(NSRange range, const std::string& replacement) {
    const auto keepAlive = self<UITextField>();
    if (const auto delegate = delegate_.lock();
        delegate && !delegate->textFieldShouldChangeCharactersInRangeReplacementString(
                        *this, range, replacement)) {
        return;
    }
    // Applied only when there is no delegate or the delegate allows it; then the field redraws and
    // sends EditingChanged.
    text_.replace(range.location, range.length, replacement);
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
}

// Drawing

NSTextAttributes UITextField::textAttributes(const std::shared_ptr<UIColor>& color) const {
    auto style = std::make_shared<NSParagraphStyle>();
    style->setAlignment(textAlignment_);
    // Text wider than the field is clipped rather than wrapped.
    style->setLineBreakMode(NSLineBreakMode::ByClipping);
    NSTextAttributes attributes;
    attributes.font = font_;
    attributes.foregroundColor = color;
    attributes.paragraphStyle = std::move(style);
    return attributes;
}

void UITextField::drawRect(const CGRect& rect) {
    const CGRect area = bounds();
    const double lineHeight = font_->lineHeight();
    // The single line is centred vertically: a 30-high field with a 20-point line draws at y 5.
    const double top = (area.size.height - lineHeight) / 2;
    const bool showsPlaceholder = text_.empty();
    const std::string& shown = showsPlaceholder ? placeholder_ : text_;
    const auto attributes =
        textAttributes(showsPlaceholder ? UIColor::colorWithWhiteAlpha(0.7, 1) : textColor_);
    NSStringDrawing::drawInRectWithAttributes(
        shown, CGRectMake(0, top, area.size.width, lineHeight), attributes);
    if (!editing_) {
        return;
    }
    // The caret follows the typed text: after it, wherever the alignment puts it.
    const double width =
        showsPlaceholder ? 0 : NSStringDrawing::sizeWithAttributes(text_, attributes).width;
    double x = width;
    // Example: centred text 100 wide in a 300 field ends at (300 + 100) / 2 = 200. Right-aligned
    // text ends at the right edge, so the caret sits just inside it.
    if (textAlignment_ == NSTextAlignment::Center) {
        x = (area.size.width + width) / 2;
    } else if (textAlignment_ == NSTextAlignment::Right) {
        x = area.size.width - TextEditing::kCaretWidth;
    }
    TextEditing::drawCaret(CGRectMake(x, top, TextEditing::kCaretWidth, lineHeight));
}

CGSize UITextField::sizeThatFits(const CGSize&) const {
    const auto attributes = textAttributes(textColor_);
    const double width =
        std::max(NSStringDrawing::sizeWithAttributes(text_, attributes).width,
                 NSStringDrawing::sizeWithAttributes(placeholder_, attributes).width);
    // Wide enough for the longer of the text and the placeholder, plus the caret, and one line
    // high. The offered size is ignored.
    return CGSizeMake(width + TextEditing::kCaretWidth, font_->lineHeight());
}

std::string UITextField::accessibilityLabel() const {
    const std::string label = UIControl::accessibilityLabel();
    if (!label.empty()) {
        return label;
    }
    // A label set on the control wins. Otherwise the text is used, or the placeholder while the
    // text is empty.
    return text_.empty() ? placeholder_ : text_;
}

std::string UITextField::description() const {
    std::string text = UIControl::description();
    // Inserts the text just before the last character of the base description.
    text.insert(text.size() - 1, "; text = '" + text_ + "'");
    return text;
}
