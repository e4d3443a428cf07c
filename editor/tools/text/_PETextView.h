// A text overlay of the text tool: an overlay (moved, turned, scaled and deleted as every
// overlay is) whose content is a label showing the text, scaled never below 0.3. One
// overlay in the program is active; each activation is announced on the main queue, one
// turn after it happened, and so is a second tap on the active overlay.
#pragma once

#include "editor/tools/overlay/PEOverlayView.h"
#include "platform/uikit/NSTextAttributes.h"

#include <memory>
#include <string>

class PETextLabel;
class UIColor;
class UIFont;

inline constexpr const char* PETextViewActiveViewDidChangeNotificationString =
    "PETextViewActiveViewDidChangeNotificationString";
inline constexpr const char* PETextViewActiveViewDidTapNotificationString =
    "PETextViewActiveViewDidTapNotificationString";

class _PETextView : public PEOverlayView {
    NS_OBJECT(_PETextView)
public:
    static constexpr double kFontSize = 50;
    static constexpr double kMinimumScale = 0.3;

    // A fresh overlay showing the placeholder; the tool gives the delete button's picture.
    static std::shared_ptr<_PETextView> initWithTool(const PEImageToolBase& tool);

    static std::shared_ptr<_PETextView> activeTextView();
    // Deactivates the active overlay and activates `view` (none: null), bringing it to the
    // front; announces the change unless `view` was active already.
    static void setActiveTextView(const std::shared_ptr<_PETextView>& view);
    // No active overlay, no handle drag remembered (between tests).
    static void resetForTesting();

    const std::string& text() const { return text_; }
    // Empty text shows the localised placeholder, as ordinary text of the label.
    void setText(const std::string& text);
    std::shared_ptr<UIFont> font() const;
    // Shown at 50 points, whatever the font's size.
    void setFont(const std::shared_ptr<UIFont>& font);
    std::shared_ptr<UIColor> fillColor() const;
    void setFillColor(const std::shared_ptr<UIColor>& color);
    std::shared_ptr<UIColor> borderColor() const;
    void setBorderColor(const std::shared_ptr<UIColor>& color);
    double borderWidth() const;
    void setBorderWidth(double width);
    NSTextAlignment textAlignment() const;
    void setTextAlignment(NSTextAlignment alignment);
    // Lays the text out within `maxWidth` / 0.3 and scales it so that the overlay is at
    // most `maxWidth` wide and a line at most `lineHeight` high.
    void sizeToFitWithMaxWidthLineHeight(double maxWidth, double lineHeight);

    std::shared_ptr<PETextLabel> label() const { return label_; }

    // A tap on the active overlay is announced as well: it opens the text for editing.
    void viewDidTap(UIGestureRecognizer& recognizer) override;

protected:
    _PETextView() = default;

    ClassState& classState() const override;
    double minimumScale() const override { return kMinimumScale; }
    // Announces the change.
    void makeActive(const std::shared_ptr<PEOverlayView>& view) override;

private:
    std::shared_ptr<PETextLabel> label_;
    std::string text_;
    bool hasText_ = false;
};
