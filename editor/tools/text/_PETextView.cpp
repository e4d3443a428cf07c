/*
 * Builds the text tool's overlay and passes its looks through to a label: the label shows the text
 * at 50 points, sits inside an overlay frame, and may shrink its font to fit its width. The active
 * overlay lives in one function-local static shared by every text overlay. classState hands that
 * static to the overlay base, and activations made through setActiveTextView or the base's
 * makeActive are announced on the main queue one turn later. text_ is kept apart from the label,
 * so the placeholder shown for empty text is never reported as the text. A registration clears the
 * shared state at the editor reset stage.
 */
#include "editor/tools/text/_PETextView.h"

#include "editor/EditorResetStage.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolBase.h"
#include "editor/tools/text/PETextLabel.h"
#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"

#include <algorithm>
#include <limits>

namespace {
// Kept once for the program, as the design has it: the active overlay, and where the
// latest handle drag started.
PEOverlayView::ClassState& textState() {
    // A function-local static is built on its first use, so no order among file-scope objects can
    // reach it before it exists.
    static PEOverlayView::ClassState state;
    return state;
}

// Posted one turn of the main loop later, as the overlays announce what happened.
void postLater(const char* name, const std::shared_ptr<_PETextView>& view) {
    // The lambda holds a shared_ptr, so the overlay (or null) stays alive until the post, even if
    // it is removed in the meantime; name must outlive the turn, which both constexpr literals do.
    dispatch_async(dispatch_get_main_queue(), [name, view] {
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(name, view);
    });
}
} // namespace

std::shared_ptr<_PETextView> _PETextView::initWithTool(const PEImageToolBase& tool) {
    auto view = make<_PETextView>();
    auto label = PETextLabel::initWithFrame(CGRectZero);
    label->setTextColor(PEImageEditorTheme::theme()->toolbarTextColor());
    label->setNumberOfLines(0);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(kFontSize));
    // Together with the next line, this lets the 50-point font shrink as far as 50 × 0.02 = 1
    // point when the text is too wide for the label.
    label->setMinimumScaleFactor(0.02);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextAlignment(NSTextAlignment::Center);
    view->label_ = label;
    // hasText_ is still false here, so the empty string is not skipped as unchanged, and the
    // placeholder reaches the label before it is measured below.
    view->setText("");

    const float unlimited = std::numeric_limits<float>::max();
    // An unbounded size gives the placeholder's natural size at 50 points, and the label is placed
    // kMargin in from the overlay's corner.
    const CGSize size = label->sizeThatFits(CGSizeMake(unlimited, unlimited));
    label->setFrame(CGRectMake(kMargin, kMargin, size.width, size.height));
    view->buildWithContentTool(label, tool);
    view->deleteButton()->setAccessibilityLabel("Delete text");
    return view;
}

// Activation

PEOverlayView::ClassState& _PETextView::classState() const {
    // Every text overlay returns the same object, so the base's activation logic sees a single
    // active overlay across all of them.
    return textState();
}

std::shared_ptr<_PETextView> _PETextView::activeTextView() {
    return std::static_pointer_cast<_PETextView>(textState().active);
}

void _PETextView::setActiveTextView(const std::shared_ptr<_PETextView>& view) {
    // setActiveView reports whether anything changed, so activating the overlay that is already
    // active posts nothing; deactivating posts with a null view.
    if (setActiveView(textState(), view)) {
        postLater(PETextViewActiveViewDidChangeNotificationString, view);
    }
}

void _PETextView::makeActive(const std::shared_ptr<PEOverlayView>& view) {
    // The base's activation requests go through setActiveTextView so that they are announced as
    // well.
    setActiveTextView(std::static_pointer_cast<_PETextView>(view));
}

void _PETextView::resetForTesting() {
    // A fresh ClassState drops both the active overlay and the remembered drag start.
    textState() = ClassState();
}

namespace {
// The registration is created during static initialisation, which hooks resetForTesting into the
// editor's reset stage.
const ProcessResets::Registration kPETextViewReset(kEditorResetStage,
                                                   &_PETextView::resetForTesting);
} // namespace

// Text and looks

void _PETextView::setText(const std::string& text) {
    // hasText_ tells "never set" apart from "set to empty", so only a repeat of text that was
    // already set is skipped.
    if (hasText_ && text == text_) {
        return;
    }
    hasText_ = true;
    text_ = text;
    // Only the label receives the placeholder; text_ stays empty, so text() still returns "".
    label_->setText(text.empty() ? PEImageEditorTheme::localizedStringWithDefault(
                                       "PETextTool_EmptyText", "Text")
                                 : text);
}

std::shared_ptr<UIFont> _PETextView::font() const {
    return label_->font();
}

void _PETextView::setFont(const std::shared_ptr<UIFont>& font) {
    if (font) {
        // The caller's size is dropped in favour of kFontSize, and a null font leaves the current
        // one in place.
        label_->setFont(font->fontWithSize(kFontSize));
    }
}

std::shared_ptr<UIColor> _PETextView::fillColor() const {
    return label_->textColor();
}

void _PETextView::setFillColor(const std::shared_ptr<UIColor>& color) {
    label_->setTextColor(color);
}

std::shared_ptr<UIColor> _PETextView::borderColor() const {
    return label_->outlineColor();
}

void _PETextView::setBorderColor(const std::shared_ptr<UIColor>& color) {
    label_->setOutlineColor(color);
}

double _PETextView::borderWidth() const {
    return label_->outlineWidth();
}

void _PETextView::setBorderWidth(double width) {
    label_->setOutlineWidth(width);
}

NSTextAlignment _PETextView::textAlignment() const {
    return label_->textAlignment();
}

void _PETextView::setTextAlignment(NSTextAlignment alignment) {
    label_->setTextAlignment(alignment);
}

// Geometry

void _PETextView::sizeToFitWithMaxWidthLineHeight(double maxWidth, double lineHeight) {
    // Under UIKit a frame is only meaningful with the identity transform, so both transforms are
    // cleared before the label is measured and framed.
    setTransform(CGAffineTransformIdentity);
    label_->setTransform(CGAffineTransformIdentity);
    // Laying out within maxWidth / 0.3 lets the text run wide enough to still fill maxWidth at the
    // minimum scale of 0.3; for example, maxWidth 300 allows a width of 1000.
    const CGSize size =
        label_->sizeThatFits(CGSizeMake(maxWidth / 0.3, std::numeric_limits<float>::max()));
    label_->setFrame(CGRectMake(kMargin, kMargin, size.width, size.height));
    // For example, with text 600 wide, a margin of 10 and maxWidth 300, the width term is 300/620
    // ≈ 0.48; with lineHeight 30 and a font line height of 60, the line term is 0.5, so the scale
    // is 0.48.
    setScale(std::min(maxWidth / (size.width + 2 * kMargin), lineHeight / font()->lineHeight()));
}

// Touches

void _PETextView::viewDidTap(UIGestureRecognizer& recognizer) {
    // Only a completed tap counts; other states of the recogniser are ignored.
    if (recognizer.state() != UIGestureRecognizerState::Ended) {
        return;
    }
    const auto self = this->self<_PETextView>();
    // active() is read before the activation below, so the tap notice is posted only when the
    // overlay was already active; a first tap only activates it.
    if (active()) {
        postLater(PETextViewActiveViewDidTapNotificationString, self);
    }
    setActiveTextView(self);
}
