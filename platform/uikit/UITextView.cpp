/*
 * Turns a scroll view into an editable text box. The text is kept as a UTF-8 string with a
 * byte-offset selection, and the font, colour, alignment and insets feed one set of attributes.
 * Every change to text, font or insets recomputes the content size. Size, caret and drawing each
 * lay the text out again at the same width while holding the shared font map's lock. Edits funnel
 * through replaceCharactersInRange, which asks the delegate first and tells it afterwards, and
 * editing begins and ends through the responder calls.
 */
#include "platform/uikit/UITextView.h"

#include "platform/text/TextFontMap.h"
#include "platform/text/TextLayout.h"
#include "platform/uikit/TextEditing.h"
#include "platform/uikit/UIGraphics.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTextViewFontSize = 12;
} // namespace

UITextView::UITextView()
    : font_(UIFont::systemFontOfSize(kTextViewFontSize)), textColor_(UIColor::blackColor()) {}

std::shared_ptr<UITextView> UITextView::initWithFrame(const CGRect& frame) {
    auto view = makeWithFrame<UITextView>(frame);
    view->updateContentSize();
    return view;
}

void UITextView::setText(std::string text) {
    text_ = std::move(text);
    // The caret goes to the end of the new text, as a byte offset, with nothing selected.
    selectedRange_ = NSMakeRange(text_.size(), 0);
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setFont(std::shared_ptr<UIFont> font) {
    // A null font falls back to the 12-point system font, so textAttributes always has a font.
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(kTextViewFontSize);
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setTextColor(std::shared_ptr<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
    setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
    editable_ = editable;
    // Turning editing off also ends it, but a delegate refusing textViewShouldEndEditing leaves
    // the view first responder.
    if (!editable_) {
        resignFirstResponder();
    }
}

void UITextView::setTextContainerInset(const UIEdgeInsets& insets) {
    textContainerInset_ = insets;
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setSelectedRange(NSRange range) {
    // Clamps both ends into the text and keeps end at or after start. Example: in the 6-byte
    // "héllo" (é takes bytes 1 and 2), range {2,1} gives start 2 and end 3. End is already a lead
    // byte and start moves back to 1, so the selection becomes {1,2}, the whole é.
    const size_t start = std::min(range.location, text_.size());
    size_t end = std::min(std::max(NSMaxRange(range), start), text_.size());
    // Whole characters: a boundary inside one moves back to its lead byte.
    const auto toBoundary = [this](size_t at) {
        while (at > 0 && at < text_.size() &&
               (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) {
            --at;
        }
        return at;
    };
    end = toBoundary(end);
    const size_t location = toBoundary(start);
    // toBoundary never moves a larger offset below a smaller one's result, so end - location
    // cannot go negative.
    selectedRange_ = NSMakeRange(location, end - location);
    setNeedsDisplay();
}

void UITextView::setDelegate(std::weak_ptr<UITextViewDelegate> delegate) {
    // The delegate is handed to the scroll view as well, and kept here weakly for the text
    // callbacks.
    UIScrollView::setDelegate(delegate);
    textDelegate_ = std::move(delegate);
}

// Layout

NSTextAttributes UITextView::textAttributes() const {
    auto style = std::make_shared<NSParagraphStyle>();
    style->setAlignment(textAlignment_);
    style->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    NSTextAttributes attributes;
    attributes.font = font_;
    attributes.foregroundColor = textColor_;
    attributes.paragraphStyle = std::move(style);
    return attributes;
}

double UITextView::textWidth(double width) const {
    // The view width less both insets and a line fragment padding on each side, but never under 1,
    // so even a very narrow view still gets a layout.
    return std::max(1.0, width - textContainerInset_.left - textContainerInset_.right -
                             2 * kLineFragmentPadding);
}

CGSize UITextView::sizeThatFits(const CGSize& size) const {
    // A zero or negative width means the current bounds width; updateContentSize relies on this by
    // passing CGSizeZero.
    const double width = size.width > 0 ? size.width : bounds().size.width;
    const auto lock = TextFontMap::shared().lock();
    const TextLayout layout(text_, textAttributes().textStyle(), {textWidth(width), 0, 0},
                            TextLayout::Truncation::LastLine);
    // Empty text, and a line feed at the end, still take a line for the caret.
    const CGRect caret = layout.caretRectAtIndex(text_.size());
    const double height = std::max(layout.size().height, CGRectGetMaxY(caret));
    // The width comes back as given, and the height adds the vertical insets and is rounded up to
    // whole points.
    return CGSizeMake(width,
                      std::ceil(height + textContainerInset_.top + textContainerInset_.bottom));
}

void UITextView::updateContentSize() {
    setContentSize(sizeThatFits(CGSizeZero));
}

// The content size is recomputed after the base layout, since a change of bounds width rewraps the
// text.
void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    updateContentSize();
}

CGRect UITextView::caretRectAtIndex(size_t index) const {
    const auto lock = TextFontMap::shared().lock();
    const TextLayout layout(text_, textAttributes().textStyle(),
                            {textWidth(bounds().size.width), 0, 0},
                            TextLayout::Truncation::LastLine);
    return caretInContent(layout.caretRectAtIndex(index));
}

CGRect UITextView::caretInContent(const CGRect& caret) const {
    // Adds the same left inset, padding and top inset that drawRect uses as its drawing origin, so
    // the caret sits over the drawn text.
    return CGRectMake(caret.origin.x + textContainerInset_.left + kLineFragmentPadding,
                      caret.origin.y + textContainerInset_.top, TextEditing::kCaretWidth,
                      caret.size.height);
}

void UITextView::scrollRangeToVisible(NSRange range) {
    // Scrolls, without animation, to the caret at the range's end, clamped to the text.
    scrollRectToVisibleAnimated(caretRectAtIndex(std::min(NSMaxRange(range), text_.size())), false);
}

void UITextView::drawRect(const CGRect& rect) {
    const CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const auto lock = TextFontMap::shared().lock();
    const TextLayout layout(text_, textAttributes().textStyle(),
                            {textWidth(bounds().size.width), 0, 0},
                            TextLayout::Truncation::LastLine, context);
    layout.drawAtPoint(
        CGPointMake(textContainerInset_.left + kLineFragmentPadding, textContainerInset_.top));
    if (editing_) {
        // The caret is drawn only while editing, at the selection's end.
        TextEditing::drawCaret(caretInContent(layout.caretRectAtIndex(NSMaxRange(selectedRange_))));
    }
}

// Editing

bool UITextView::becomeFirstResponder() {
    // The delegate may veto before the responder change, and editing_ is set and announced only
    // once the base class accepts. keepAlive holds the view in case a delegate call drops its last
    // other owner.
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    const auto keepAlive = self<UITextView>();
    if (const auto delegate = textDelegate_.lock();
        delegate && !delegate->textViewShouldBeginEditing(*this)) {
        return false;
    }
    if (!UIScrollView::becomeFirstResponder()) {
        return false;
    }
    editing_ = true;
    setNeedsDisplay();
    if (const auto delegate = textDelegate_.lock()) {
        delegate->textViewDidBeginEditing(*this);
    }
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder()) {
        return true;
    }
    // A delegate can refuse to end editing; editing_ is cleared later, in didResignFirstResponder.
    if (const auto delegate = textDelegate_.lock();
        delegate && !delegate->textViewShouldEndEditing(*this)) {
        return false;
    }
    return UIScrollView::resignFirstResponder();
}

void UITextView::didResignFirstResponder() {
    // The editing_ check pairs each begin with at most one textViewDidEndEditing.
    if (!editing_) {
        return;
    }
    const auto keepAlive = self<UITextView>();
    editing_ = false;
    setNeedsDisplay();
    if (const auto delegate = textDelegate_.lock()) {
        delegate->textViewDidEndEditing(*this);
    }
}

void UITextView::touchesEndedWithEvent(const UITouchSet&, const UIEvent*) {
    becomeFirstResponder();
}

void UITextView::insertText(const std::string& text) {
    replaceCharactersInRange(selectedRange_, text);
}

void UITextView::deleteBackward() {
    // A non-empty selection is removed whole; otherwise the last character before the caret goes,
    // and at offset 0 nothing happens.
    if (selectedRange_.length > 0) {
        replaceCharactersInRange(selectedRange_, "");
    } else if (selectedRange_.location > 0) {
        replaceCharactersInRange(
            TextEditing::lastCharacterRange(text_.substr(0, selectedRange_.location)), "");
    }
}

void UITextView::replaceCharactersInRange(NSRange range, const std::string& replacement) {
    const auto keepAlive = self<UITextView>();
    if (const auto delegate = textDelegate_.lock();
        delegate &&
        !delegate->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement)) {
        return;
    }
    // The range must lie within the text, because std::string::replace throws for a start past the
    // end. The caret lands after the replacement: "abc" with range {1,1} and "XY" becomes "aXYc"
    // with the caret at {3,0}.
    text_.replace(range.location, range.length, replacement);
    selectedRange_ = NSMakeRange(range.location + replacement.size(), 0);
    updateContentSize();
    setNeedsDisplay();
    scrollRangeToVisible(selectedRange_);
    if (const auto delegate = textDelegate_.lock()) {
        delegate->textViewDidChange(*this);
    }
}

std::string UITextView::accessibilityLabel() const {
    const std::string label = UIScrollView::accessibilityLabel();
    // An empty label falls back to the text itself.
    return label.empty() ? text_ : label;
}

std::string UITextView::description() const {
    std::string text = UIScrollView::description();
    // Inserts before the base description's last character, which is the closing '>' in UIView's
    // form: "...10 10)>" becomes "...10 10); text = 'hi'>".
    text.insert(text.size() - 1, "; text = '" + text_ + "'");
    return text;
}
