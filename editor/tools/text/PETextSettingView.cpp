/*
 * Builds the text tool's settings panel as a horizontally paged scroll view with three pages, each
 * the panel's width: the text editor at offset 0, the colour page at one width and the font picker
 * at two. Only showSettingMenuWithIndexAnimated moves between the pages. On the colour page, two
 * swatches (fill above outline) choose which colour the picker edits, and a slider sets the
 * outline width. Each edit from the text view, picker, slider or font picker goes to the weakly
 * held delegate; the setSelected methods only write to the controls and swatches. Keyboard
 * notifications resize the text view and lift the whole panel so typing stays above the keyboard.
 */
#include "editor/tools/text/PETextSettingView.h"

#include "app/categories/UIView+UIViewx.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/widgets/PECircleView.h"
#include "editor/widgets/PEFontPickerView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewAnimation.h"

#include <algorithm>

namespace {
constexpr double kSwatchSide = 40;
constexpr double kPathSliderHeight = 34;
// The colour picker's distance from the panel's top, and its bottom's from the outline
// width slider's middle.
constexpr double kPickerTop = 5;
constexpr double kPickerToSlider = 5;
} // namespace

// The frame is set before customInit because every part of the panel is laid out from the panel's
// bounds.
std::shared_ptr<PETextSettingView> PETextSettingView::initWithFrame(const CGRect& frame) {
    auto panel = make<PETextSettingView>();
    panel->setFrame(frame);
    panel->customInit();
    return panel;
}

void PETextSettingView::customInit() {
    const auto self = this->self<PETextSettingView>();
    auto center = NSNotificationCenter::defaultCenter();
    // Held weakly by the centre: the registrations end with the panel.
    center->addObserverSelectorNameObject(
        self, [this](const NSNotification& n) { keyBoardWillShow(n); },
        UIKeyboardWillShowNotification, nullptr);
    center->addObserverSelectorNameObject(
        self, [this](const NSNotification& n) { keyBoardWillHide(n); },
        UIKeyboardWillHideNotification, nullptr);

    const double width = bounds().size.width;
    const double height = bounds().size.height;
    scrollView_ = UIScrollView::initWithFrame(bounds());
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    // Pages turn only through showSettingMenuWithIndexAnimated.
    scrollView_->setScrollEnabled(false);
    addSubview(scrollView_);

    // 42 points are left for the tool's close button at the top right.
    textView_ = UITextView::initWithFrame(CGRectMake(10, 0, width - 42, kTypingHeight));
    textView_->setDelegate(self);
    textView_->setBackgroundColor(UIColor::clearColor());
    scrollView_->addSubview(textView_);

    // The second page starts one panel width to the right; setColorPanel places its controls from
    // this frame.
    colorPanel_ = UIView::initWithFrame(CGRectMake(width, 0, width, height));
    colorPanel_->setBackgroundColor(UIColor::clearColor());
    scrollView_->addSubview(colorPanel_);
    setColorPanel();

    // The third page starts two widths to the right; the picker's size component is hidden, so
    // this page offers no text size.
    fontPickerView_ = PEFontPickerView::initWithFrame(CGRectMake(2 * width, 0, width, height));
    fontPickerView_->setDelegate(self);
    fontPickerView_->setSizeComponentHidden(true);
    scrollView_->addSubview(fontPickerView_);

    // The content is three pages wide, so page index i sits at offset i × width.
    scrollView_->setContentSize(CGSizeMake(3 * width, height));
}

void PETextSettingView::setColorPanel() {
    const double width = colorPanel_->bounds().size.width;
    const double height = colorPanel_->bounds().size.height;
    // The outline width slider lies along the panel's foot, its thumb whole above the edge
    // (the editor's tool strip begins there and would cover what passes it), and the
    // picker takes the height above.
    const double sliderMiddle = height - kPathSliderHeight / 2;
    // Example for a 200-point-high page: the slider's middle is at 183 (200 - 17), the picker gets
    // 173 points and is centred at 91.5, spanning 5 to 178, and the 34-point slider spans 166 to
    // 200. A page too short for this gives the picker zero height, never a negative one.
    const double pickerHeight = std::max(0.0, sliderMiddle - kPickerToSlider - kPickerTop);
    // The picker is created with zero width; the slider below takes 80 % of whatever width the
    // picker has once it is made.
    colorPickerView_ = PEColorPickerView::initWithFrame(CGRectMake(0, 0, 0, pickerHeight));
    colorPickerView_->setDelegate(self<PETextSettingView>());
    // It is centred 10 points left of the page's middle.
    colorPickerView_->setCenter(CGPointMake(width * 0.5 - 10, kPickerTop + pickerHeight / 2));
    colorPanel_->addSubview(colorPickerView_);

    pathSlider_ = UISlider::initWithFrame(
        CGRectMake(0, 0, UIViewx::width(*colorPickerView_) * 0.8, kPathSliderHeight));
    pathSlider_->setCenter(CGPointMake(colorPickerView_->center().x, sliderMiddle));
    // Outline widths run from 0 to 1 and start at 0; the tool shows them on its colour icon as
    // borders of 2 to 10 points.
    pathSlider_->setMinimumValue(0);
    pathSlider_->setMaximumValue(1);
    pathSlider_->setValue(0);
    pathSlider_->addTargetActionForControlEvents(self<PETextSettingView>(),
                                                 &PETextSettingView::pathSliderDidChange,
                                                 UIControlEventValueChanged);
    colorPanel_->addSubview(pathSlider_);

    // The outline swatch is 40 points square, its right edge 10 points in from the page's and its
    // bottom level with the slider's middle. Its 2-point border carries the outline colour and its
    // inside stays clear.
    pathCircle_ = PECircleView::initWithFrame(CGRectMake(0, 0, kSwatchSide, kSwatchSide));
    UIViewx::setRight(*pathCircle_, float(width - 10));
    UIViewx::setBottom(*pathCircle_, float(pathSlider_->center().y));
    pathCircle_->setRadius(0.6);
    pathCircle_->setBorderWidth(2);
    pathCircle_->setBorderColor(UIColor::blackColor());
    pathCircle_->setColor(UIColor::clearColor());
    colorPanel_->addSubview(pathCircle_);

    // The fill swatch copies the outline swatch's frame, then moves up to sit directly on top of
    // it.
    fillCircle_ = PECircleView::initWithFrame(pathCircle_->frame());
    UIViewx::setBottom(*fillCircle_, UIViewx::top(*pathCircle_));
    fillCircle_->setRadius(0.6);
    colorPanel_->addSubview(fillCircle_);

    // Tags are 0 for fill and 1 for outline. A tap reaches modeViewTapped, which makes the tapped
    // swatch the picker's target.
    long tag = 0;
    for (const auto& swatch : {fillCircle_, pathCircle_}) {
        swatch->setTag(tag++);
        swatch->addGestureRecognizer(UITapGestureRecognizer::initWithTargetAction(
            self<PETextSettingView>(), [this](UIGestureRecognizer& tap) { modeViewTapped(tap); }));
    }
    // Fill is the picker's first target, and selecting it also loads the fill colour into the
    // picker.
    setSelectedMode(fillCircle_);
}

// The choices

std::string PETextSettingView::selectedText() const {
    return textView_->text();
}

void PETextSettingView::setSelectedText(const std::string& text) {
    textView_->setText(text);
}

std::shared_ptr<UIColor> PETextSettingView::selectedFillColor() const {
    // Colours are read back from the swatches, which are where the panel keeps them.
    return fillCircle_->color();
}

void PETextSettingView::setSelectedFillColor(const std::shared_ptr<UIColor>& color) {
    fillCircle_->setColor(color);
    // The picker shows only the targeted swatch's colour, so it changes only when fill is the
    // target.
    if (selectedMode_ == fillCircle_) {
        colorPickerView_->setColor(fillCircle_->color());
    }
}

std::shared_ptr<UIColor> PETextSettingView::selectedBorderColor() const {
    return pathCircle_->borderColor();
}

void PETextSettingView::setSelectedBorderColor(const std::shared_ptr<UIColor>& color) {
    pathCircle_->setBorderColor(color);
    if (selectedMode_ == pathCircle_) {
        colorPickerView_->setColor(pathCircle_->borderColor());
    }
}

double PETextSettingView::selectedBorderWidth() const {
    // The outline width is read straight from the slider, in the range 0 to 1.
    return pathSlider_->value();
}

void PETextSettingView::setSelectedBorderWidth(double width) {
    pathSlider_->setValue(float(width));
}

std::shared_ptr<UIFont> PETextSettingView::selectedFont() const {
    return fontPickerView_->font();
}

void PETextSettingView::setSelectedFont(const std::shared_ptr<UIFont>& font) {
    fontPickerView_->setFont(font);
}

void PETextSettingView::setSelectedMode(const std::shared_ptr<UIView>& mode) {
    // Selecting the current target again does nothing. A null mode removes the highlight and
    // leaves the picker showing its last colour.
    if (mode == selectedMode_) {
        return;
    }
    if (selectedMode_) {
        selectedMode_->setBackgroundColor(UIColor::clearColor());
    }
    selectedMode_ = mode;
    if (!mode) {
        return;
    }
    mode->setBackgroundColor(PEImageEditorTheme::theme()->toolbarSelectedButtonColor());
    colorPickerView_->setColor(mode == fillCircle_ ? fillCircle_->color()
                                                   : pathCircle_->borderColor());
}

void PETextSettingView::setTextColor(const std::shared_ptr<UIColor>& color) {
    fontPickerView_->setTextColor(color);
    textView_->setTextColor(color);
}

void PETextSettingView::setFontPickerForegroundColor(const std::shared_ptr<UIColor>& color) {
    fontPickerView_->setForegroundColor(color);
}

bool PETextSettingView::isFirstResponder() const {
    return textView_->isFirstResponder();
}

bool PETextSettingView::becomeFirstResponder() {
    return textView_->becomeFirstResponder();
}

bool PETextSettingView::resignFirstResponder() {
    return textView_->resignFirstResponder();
}

void PETextSettingView::showSettingMenuWithIndexAnimated(long index, bool animated) {
    scrollView_->setContentOffsetAnimated(CGPointMake(double(index) * bounds().size.width, 0),
                                          animated);
}

// What the parts report

void PETextSettingView::colorPickerViewColorDidChange(PEColorPickerView&,
                                                      const std::shared_ptr<UIColor>& color) {
    const auto delegate = delegate_.lock();
    // Any target other than the fill swatch, including none, takes the picked colour as the
    // outline colour. The swatch changes even when there is no delegate.
    if (selectedMode_ == fillCircle_) {
        fillCircle_->setColor(color);
        if (delegate) {
            delegate->textSettingViewDidChangeFillColor(*this, color);
        }
    } else {
        pathCircle_->setBorderColor(color);
        if (delegate) {
            delegate->textSettingViewDidChangeBorderColor(*this, color);
        }
    }
}

void PETextSettingView::pathSliderDidChange(UISlider& slider) {
    if (const auto delegate = delegate_.lock()) {
        delegate->textSettingViewDidChangeBorderWidth(*this, slider.value());
    }
}

void PETextSettingView::fontPickerViewDidSelectFont(PEFontPickerView&,
                                                    const std::shared_ptr<UIFont>& font) {
    if (const auto delegate = delegate_.lock()) {
        delegate->textSettingViewDidChangeFont(*this, font);
    }
}

void PETextSettingView::modeViewTapped(UIGestureRecognizer& recognizer) {
    // Only a finished tap changes the target.
    if (recognizer.state() == UIGestureRecognizerState::Ended) {
        setSelectedMode(recognizer.view());
    }
}

void PETextSettingView::textViewDidChange(UITextView& textView) {
    const std::string& text = textView.text();
    const NSRange selection = textView.selectedRange();
    // When the caret follows a final newline, the view is laid out first so its content size
    // includes the new line, and then its last point is scrolled into view. In every other case
    // the selection itself is scrolled to.
    if (!text.empty() && NSMaxRange(selection) == text.size() && text.back() == '\n') {
        // Show the new empty last line.
        textView.layoutIfNeeded();
        textView.scrollRectToVisibleAnimated(CGRectMake(0, textView.contentSize().height - 1, 1, 1),
                                             true);
    } else {
        textView.scrollRangeToVisible(selection);
    }
    if (const auto delegate = delegate_.lock()) {
        delegate->textSettingViewDidChangeText(*this, text);
    }
}

// The keyboard

void PETextSettingView::keyBoardWillShow(const NSNotification& notification) {
    // While typing, the text view is kTypingHeight tall, and once it has its new height the caret
    // is scrolled back into view.
    keyBoardWillChangeWithTextViewHeight(notification, kTypingHeight);
    textView_->scrollRangeToVisible(textView_->selectedRange());
}

void PETextSettingView::keyBoardWillHide(const NSNotification& notification) {
    // With the keyboard gone, the text view takes the panel's height less 20 points.
    keyBoardWillChangeWithTextViewHeight(notification, UIViewx::height(*this) - 20);
}

void PETextSettingView::keyBoardWillChangeWithTextViewHeight(const NSNotification& notification,
                                                             double height) {
    const auto parent = superview();
    // The keyboard's end frame is given in window coordinates. It is converted into the
    // superview's, where the panel's top is measured, or used as it is when the panel has no
    // superview.
    const CGRect keyboard =
        parent
            ? parent->convertRectFromView(UIKeyboard::frameEndOfNotification(notification), nullptr)
            : UIKeyboard::frameEndOfNotification(notification);
    // The keyboard's curve goes into the animation option bits that start at bit 16, so the panel
    // moves in step with the keyboard. Beginning from the current state lets a show that
    // interrupts a hide continue from where the panel is.
    const unsigned curve = unsigned(UIKeyboard::curveOfNotification(notification));
    const double duration = UIKeyboard::durationOfNotification(notification);
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        duration, 0, (curve << 16) | UIViewAnimationOptionBeginFromCurrentState,
        [this, keyboard, height] {
            UIViewx::setHeight(*textView_, float(height));
            // Just enough to sit the text on the keyboard, never below the panel's place.
            const double rise =
                std::min(0.0, CGRectGetMinY(keyboard) - height - UIViewx::top(*this));
            setTransform(CGAffineTransformMakeTranslation(0, rise));
        },
        nullptr);
}
