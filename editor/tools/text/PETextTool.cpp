/*
 * Lets the user place text overlays on the picture and bakes them into it on OK. setup lays a
 * clipped working view over the editor's image area to hold the overlays, puts a settings panel
 * with a close button just above the tool strip, and fills the strip with items. These items add
 * text, open the panel's text, colour or font page, or set the alignment. Notifications about the
 * active overlay select it or open the text page; the selected overlay's settings are loaded into
 * the panel and colour icon, and each panel change is written back to it.
 * executeWithCompletionBlock draws the working view on the main thread and lays it over the
 * original picture in the background.
 */
#include "editor/tools/text/PETextTool.h"

#include "app/categories/UIDevice+SystemVersion.h"
#include "app/categories/UIView+UIViewx.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEToolPanel.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/categories/UIImage+Utility.h"
#include "editor/tools/text/PETextSettingView.h"
#include "editor/tools/text/_PETextView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

namespace {
// Describes one strip item. Its index in kTextMenu becomes the item's tag, and the tool's item
// constants are compared with these tags, so the constants must follow this order.
struct TextMenuEntry {
    const char* titleKey;
    const char* defaultTitle;
    const char* iconKey; // none: no icon
    const char* iconFile;
};
// The alignment items carry a blank title and show only their icons. The colour item gets no icon
// image; its icon view is coloured as a swatch instead.
constexpr TextMenuEntry kTextMenu[] = {
    {"PETextTool_MenuItemNew", "New", "newTextIconAssetsName", "btn_add.png"},
    {"PETextTool_MenuItemText", "Text", "editTextIconAssetsName", "icon.png"},
    {"PETextTool_MenuItemColor", "Color", nullptr, nullptr},
    {"PETextTool_MenuItemFont", "Font", "fontIconAssetsName", "btn_font.png"},
    {"PETextTool_MenuItemAlignLeft", " ", "alignLeftIconAssetsName", "btn_align_left.png"},
    {"PETextTool_MenuItemAlignCenter", " ", "alignCenterIconAssetsName", "btn_align_center.png"},
    {"PETextTool_MenuItemAlignRight", " ", "alignRightIconAssetsName", "btn_align_right.png"},
};
constexpr double kDockedNumber = 8;
constexpr double kCloseSide = 32;
// A swatch's border for an outline width.
double swatchBorder(double width) {
    // Example: a width of 0.35 gives a 3.5-point border, and any width up to 0.2 gives the 2-point
    // floor.
    return std::max(2.0, width * 10);
}
} // namespace

std::string PETextTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PETextTool_DefaultTitle", "Text");
}

bool PETextTool::ClassMethods::isAvailable(const Class&) const {
    return SystemVersion::iosVersion() >= 5.0;
}

double PETextTool::ClassMethods::defaultDockedNumber(const Class&) const {
    return kDockedNumber;
}

std::optional<PlistValue::Dictionary> PETextTool::ClassMethods::optionalInfo(const Class&) const {
    return PlistValue::Dictionary{
        {"deleteIconAssetsName", ""},      {"closeIconAssetsName", ""},
        {"newTextIconAssetsName", ""},     {"editTextIconAssetsName", ""},
        {"fontIconAssetsName", ""},        {"alignLeftIconAssetsName", ""},
        {"alignCenterIconAssetsName", ""}, {"alignRightIconAssetsName", ""}};
}

// Set-up and end

void PETextTool::setup() {
    const auto editor = this->editor();
    // Without an editor, the tool builds nothing.
    if (!editor) {
        return;
    }
    const auto imageView = editor->imageView();
    // This is the picture the overlays are baked into on OK, taken as it is when the tool opens.
    originalImage_ = editor->originalImage();
    editor->fixZoomScaleWithAnimated(true);

    const auto self = this->self<PETextTool>();
    auto center = NSNotificationCenter::defaultCenter();
    // When the active overlay changes, the notification's object is selected if it is a text
    // overlay; anything else clears the selection.
    center->addObserverSelectorNameObject(
        self,
        [this](const NSNotification& n) {
            setSelectedTextView(std::dynamic_pointer_cast<_PETextView>(n.object()));
        },
        PETextViewActiveViewDidChangeNotificationString, nullptr);
    center->addObserverSelectorNameObject(
        self, [this](const NSNotification&) { beginTextEditting(); },
        PETextViewActiveViewDidTapNotificationString, nullptr);

    const auto view = editor->view();
    menuScroll_ = PEToolPanel::menuStrip(*editor);

    // The working view covers the image view's frame, converted into the editor view's
    // coordinates, so overlays sit over the picture. Clipping keeps them from showing beyond it.
    workingView_ = UIView::initWithFrame(
        view->convertRectFromView(imageView->frame(), imageView->superview().get()));
    workingView_->setClipsToBounds(true);
    view->addSubview(workingView_);

    const auto theme = PEImageEditorTheme::theme();
    settingView_ =
        PETextSettingView::initWithFrame(CGRectMake(0, 0, view->bounds().size.width, kPanelHeight));
    if (menuScroll_) {
        // The panel sits directly on the strip; without a strip it stays at the top of the editor
        // view.
        UIViewx::setBottom(*settingView_, UIViewx::top(*menuScroll_));
    }
    settingView_->setBackgroundColor(theme->toolbarColor());
    settingView_->setTextColor(theme->toolbarTextColor());
    settingView_->setFontPickerForegroundColor(settingView_->backgroundColor());
    settingView_->setDelegate(self);
    view->addSubview(settingView_);

    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->setImageForState(imageForKeyDefaultImageName("closeIconAssetsName", "btn_delete.png"),
                            UIControlStateNormal);
    // The close button fills the panel's top-right 32 points, the room the text view leaves free.
    close->setFrame(
        CGRectMake(settingView_->bounds().size.width - kCloseSide, 0, kCloseSide, kCloseSide));
    close->setAccessibilityLabel("Close");
    close->addTargetActionForControlEvents(self, &PETextTool::pushedButton,
                                           UIControlEventTouchUpInside);
    settingView_->addSubview(close);

    if (menuScroll_) {
        setMenu();
    }
    // The tool starts with no overlay selected: only New is enabled and the panel is hidden.
    setSelectedTextView(nullptr);
    if (menuScroll_) {
        PEToolPanel::slideIn(*editor, menuScroll_);
    }
}

void PETextTool::cleanup() {
    execution().end();
    const auto editor = this->editor();
    if (editor) {
        editor->resetZoomScaleWithAnimated(true);
    }
    NSNotificationCenter::defaultCenter()->removeObserver(self<PETextTool>());
    // The class would otherwise hold the last active overlay after the tool is gone.
    _PETextView::setActiveTextView(nullptr);
    if (settingView_) {
        // Editing ends before the panel is removed, so a running text edit is closed first.
        settingView_->endEditing(true);
        settingView_->removeFromSuperview();
    }
    if (workingView_) {
        workingView_->removeFromSuperview();
    }
    if (editor && menuScroll_) {
        PEToolPanel::slideOutAndRemove(*editor, menuScroll_);
    }
}

// The menu

void PETextTool::setMenu() {
    const CGRect frame =
        CGRectMake(0, 0, PEToolPanel::kItemWidth, menuScroll_->frame().size.height);
    // The items are rebuilt from scratch on each call, so each item's index in items_ stays equal
    // to its tag.
    items_.clear();
    for (size_t tag = 0; tag < std::size(kTextMenu); ++tag) {
        const TextMenuEntry& entry = kTextMenu[tag];
        // Items hold the tool only through weak references.
        auto item = PEImageEditorTheme::menuItemWithFrameTargetActionToolInfo(
            frame, weakSelf<PETextTool>(),
            weakAction(self<PETextTool>(), &PETextTool::tappedMenuPanel), nullptr);
        item->setTag(long(tag));
        item->setTitle(
            PEImageEditorTheme::localizedStringWithDefault(entry.titleKey, entry.defaultTitle));
        if (entry.iconKey) {
            item->setIconImage(imageForKeyDefaultImageName(entry.iconKey, entry.iconFile));
        }
        items_.push_back(item);
    }
    // The colour item's icon is a swatch of the selected overlay's colours.
    colorIcon()->layer()->setBorderWidth(2);
    colorIcon()->layer()->setBorderColor(UIColor::blackColor()->cgColor());
    PEToolPanel::layOutItems(*menuScroll_, items_);
}

std::shared_ptr<UIView> PETextTool::colorIcon() const {
    // This is null until setMenu has run, as it is when there is no strip, so every caller checks
    // it.
    return items_.empty() ? nullptr : items_[ColorItem]->iconView();
}

void PETextTool::tappedMenuPanel(UIGestureRecognizer& recognizer) {
    const auto item = recognizer.view();
    if (!item) {
        return;
    }
    switch (item->tag()) {
    case NewItem:
        addNewText();
        break;
    case TextItem:
    case ColorItem:
    case FontItem:
        // Text, Colour and Font are consecutive tags, so subtracting TextItem gives the panel
        // page, 0 to 2.
        showSettingViewWithMenuIndex(item->tag() - TextItem);
        break;
    case AlignLeftItem:
        setTextAlignment(NSTextAlignment::Left);
        break;
    case AlignCenterItem:
        setTextAlignment(NSTextAlignment::Center);
        break;
    case AlignRightItem:
        setTextAlignment(NSTextAlignment::Right);
        break;
    default:
        break;
    }
    // Every tap flashes the tapped item, whatever it did, including an unknown tag.
    PEToolPanel::flash(item);
}

void PETextTool::setMenuBtnEnabled(bool enabled) {
    for (const auto& item : items_) {
        // New stays enabled so that an overlay can still be made when none is selected.
        if (item->tag() != NewItem) {
            item->setUserInteractionEnabled(enabled);
        }
    }
}

void PETextTool::setTextAlignment(NSTextAlignment alignment) {
    // Alignment is applied only to a selected overlay, but the highlight on the items is updated
    // either way.
    if (selectedTextView_) {
        selectedTextView_->setTextAlignment(alignment);
    }
    if (items_.empty()) {
        return;
    }
    // All three items are cleared first, so an alignment other than left, centre or right leaves
    // none highlighted.
    for (long tag : {AlignLeftItem, AlignCenterItem, AlignRightItem}) {
        items_[size_t(tag)]->setSelected(false);
    }
    switch (alignment) {
    case NSTextAlignment::Left:
        items_[AlignLeftItem]->setSelected(true);
        break;
    case NSTextAlignment::Center:
        items_[AlignCenterItem]->setSelected(true);
        break;
    case NSTextAlignment::Right:
        items_[AlignRightItem]->setSelected(true);
        break;
    default:
        break;
    }
}

// The panel

void PETextTool::showSettingViewWithMenuIndex(long index) {
    // A hidden panel jumps to the page before it appears, so no scrolling is seen; a panel already
    // visible slides to the page.
    if (settingView_->isHidden()) {
        settingView_->setHidden(false);
        settingView_->showSettingMenuWithIndexAnimated(index, false);
    } else {
        settingView_->showSettingMenuWithIndexAnimated(index, true);
    }
}

void PETextTool::hideSettingView() {
    settingView_->endEditing(true);
    settingView_->setHidden(true);
}

void PETextTool::beginTextEditting() {
    showSettingViewWithMenuIndex(PETextSettingView::TextPage);
    settingView_->becomeFirstResponder();
}

void PETextTool::pushedButton() {
    // The keyboard goes first; the panel with the next tap.
    if (settingView_->isFirstResponder()) {
        settingView_->resignFirstResponder();
    } else {
        hideSettingView();
    }
}

// Overlays

void PETextTool::addNewText() {
    const auto overlay = _PETextView::initWithTool(*this);
    // A new overlay takes the panel's current colours, outline width and font.
    overlay->setFillColor(settingView_->selectedFillColor());
    overlay->setBorderColor(settingView_->selectedBorderColor());
    overlay->setBorderWidth(settingView_->selectedBorderWidth());
    overlay->setFont(settingView_->selectedFont());
    const CGSize area = workingView_->bounds().size;
    const CGSize size = overlay->frame().size;
    // The overlay is scaled to fit a box 80 % of the area's width and 20 % of its height. Example:
    // a 300 × 400 area and a 150 × 40 overlay give min(240 / 150, 80 / 40) = 1.6.
    overlay->setScale(std::min(area.width * 0.8 / size.width, area.height * 0.2 / size.height));
    // The overlay is centred across the area, its top 10 points below the area's top, using the
    // height of the already scaled frame.
    overlay->setCenter(CGPointMake(area.width * 0.5, overlay->frame().size.height * 0.5 + 10));
    workingView_->addSubview(overlay);
    _PETextView::setActiveTextView(overlay);
    beginTextEditting();
}

void PETextTool::setSelectedTextView(const std::shared_ptr<_PETextView>& view) {
    selectedTextView_ = view;
    setMenuBtnEnabled(view != nullptr);
    const auto icon = colorIcon();
    if (view) {
        if (icon) {
            icon->setBackgroundColor(view->fillColor());
            // The icon shows the overlay's fill as its background and the overlay's outline as its
            // border; a null outline colour shows as opaque black.
            icon->layer()->setBorderColor(view->borderColor() ? view->borderColor()->cgColor()
                                                              : CGColorMake(0, 0, 0, 1));
            icon->layer()->setBorderWidth(swatchBorder(view->borderWidth()));
        }
        // The panel's controls are loaded from the overlay so its pages show that overlay's
        // settings.
        settingView_->setSelectedText(view->text());
        settingView_->setSelectedFillColor(view->fillColor());
        settingView_->setSelectedBorderColor(view->borderColor());
        settingView_->setSelectedBorderWidth(view->borderWidth());
        settingView_->setSelectedFont(view->font());
        setTextAlignment(view->textAlignment());
        return;
    }
    // With nothing selected, the panel is hidden and the icon falls back to the panel's fill
    // colour. The alignment items, which are the last tags, lose their highlight.
    hideSettingView();
    if (icon) {
        icon->setBackgroundColor(settingView_->selectedFillColor());
    }
    for (const auto& item : items_) {
        if (item->tag() >= AlignLeftItem) {
            item->setSelected(false);
        }
    }
}

void PETextTool::fitSelectedText() {
    const CGSize area = workingView_->bounds().size;
    // Uses the same 80 % by 20 % box as a new overlay, so each text or font change refits the
    // overlay inside it.
    selectedTextView_->sizeToFitWithMaxWidthLineHeight(area.width * 0.8, area.height * 0.2);
}

void PETextTool::textSettingViewDidChangeText(PETextSettingView&, const std::string& text) {
    if (selectedTextView_) {
        selectedTextView_->setText(text);
        fitSelectedText();
    }
}

void PETextTool::textSettingViewDidChangeFillColor(PETextSettingView&,
                                                   const std::shared_ptr<UIColor>& color) {
    // The icon follows each change even with no overlay selected, matching the panel values that
    // the next New will use.
    if (const auto icon = colorIcon()) {
        icon->setBackgroundColor(color);
    }
    if (selectedTextView_) {
        selectedTextView_->setFillColor(color);
    }
}

void PETextTool::textSettingViewDidChangeBorderColor(PETextSettingView&,
                                                     const std::shared_ptr<UIColor>& color) {
    // A null colour leaves the icon's border as it was, while the selected overlay is still given
    // null.
    if (const auto icon = colorIcon(); icon && color) {
        icon->layer()->setBorderColor(color->cgColor());
    }
    if (selectedTextView_) {
        selectedTextView_->setBorderColor(color);
    }
}

void PETextTool::textSettingViewDidChangeBorderWidth(PETextSettingView&, double width) {
    // The icon's border is the width run through swatchBorder, so even a zero width shows 2
    // points.
    if (const auto icon = colorIcon()) {
        icon->layer()->setBorderWidth(swatchBorder(width));
    }
    if (selectedTextView_) {
        selectedTextView_->setBorderWidth(width);
    }
}

void PETextTool::textSettingViewDidChangeFont(PETextSettingView&,
                                              const std::shared_ptr<UIFont>& font) {
    if (selectedTextView_) {
        selectedTextView_->setFont(font);
        fitSelectedText();
    }
}

// Baking

void PETextTool::executeWithCompletionBlock(Completion completion) {
    // The active overlay is cleared before the working view is drawn into the overlay image.
    _PETextView::setActiveTextView(nullptr);
    // The views are drawn here, on the main thread; the picture is put together in the
    // background.
    auto overlays = workingView_ ? Utility::renderedOver(*workingView_, originalImage_) : nullptr;
    answerInBackground(
        [image = originalImage_, overlays = std::move(overlays)] {
            // The background work holds its own references to the picture and the drawn overlays
            // and uses no view. A null picture gives a zero size.
            auto result = Utility::overlaid(image, overlays, image ? image->size() : CGSizeZero);
            // A picture that cannot be drawn leaves it as it was.
            return result ? result : image;
        },
        std::move(completion));
}
