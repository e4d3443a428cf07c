/*
 * Runs the resize tool. setup freezes the editor's zoom, fills a strip with preset sizes and a
 * width/height switch, and lays a _PEResizePanel over the picture area, set to the picture's pixel
 * size and the limit from the tool information. Preset taps only write into the panel's fields
 * through setImageWidth or setImageHeight, and the panel keeps the proportion and the limit.
 * executeWithCompletionBlock reads the fields once and scales the original picture in the
 * background through execution(). cleanup ends that execution before it takes the panel and the
 * strip away.
 */
#include "editor/tools/resize/PEResizeTool.h"

#include "app/categories/UIDevice+SystemVersion.h"
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEImageToolInfo.h"
#include "editor/PEToolPanel.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/categories/UIImage+Utility.h"
#include "editor/categories/UIView+PEImageToolInfo.h"
#include "editor/tools/resize/_PEResizePanel.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/CGContext.h"
#include "platform/text/NSParagraphStyle.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/ViewRenderer.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace {
// Shown when a field is empty or zero at OK, since imageSize then reads 0 for that side.
constexpr PEToolMessage kEmptySize{"PEResizeTool_EmptySizeMessage",
                                   "Enter a new width and height."};
constexpr PEToolMessage kResizeFailed{"PEResizeTool_FailedMessage",
                                      "The picture could not be resized."};
// The switch's column at the strip's right end.
constexpr double kSwitchWidth = 70;
constexpr double kPresetIconSide = 100;

// One switch state: the tool-information key of its icon, and the bundle file used when that key
// names none.
struct SwitchMode {
    const char* iconKey;
    const char* iconFile;
};
// By the switch's tag: presets set the width (0) or the height (1).
constexpr SwitchMode kSwitchModes[] = {{"horizontalIconAssetsName", "btn_width.png"},
                                       {"verticalIconAssetsName", "btn_height.png"}};

// A number, or a text that starts with one (after white space); none for anything else or
// for a value that is not finite.
std::optional<double> numberIn(const PlistValue& value) {
    double number = 0;
    if (value.type() == PlistValue::Type::Integer || value.type() == PlistValue::Type::Real) {
        number = value.doubleValue();
    } else if (const std::string* text = value.string()) {
        const char* begin = text->data();
        const char* end = begin + text->size();
        while (begin != end && std::isspace(static_cast<unsigned char>(*begin))) {
            ++begin;
        }
        // std::from_chars takes no leading plus sign, so one is stepped over here: "  +12" reads
        // 12.
        if (begin != end && *begin == '+') {
            ++begin;
        }
        // Only the leading number has to parse, because from_chars stops at the first character
        // that cannot belong to it and the rest is ignored: "800px" gives 800, while "px" or an
        // empty text gives none.
        if (std::from_chars(begin, end, number).ec != std::errc()) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // from_chars also reads "inf" and "nan"; those, and an infinite plist number, are turned away
    // here.
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}
} // namespace

std::string PEResizeTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PEResizeTool_DefaultTitle", "Resize");
}

bool PEResizeTool::ClassMethods::isAvailable(const Class&) const {
    return SystemVersion::iosVersion() >= 5.0;
}

double PEResizeTool::ClassMethods::defaultDockedNumber(const Class&) const {
    return 5.5;
}

std::optional<PlistValue::Dictionary> PEResizeTool::ClassMethods::optionalInfo(const Class&) const {
    return PlistValue::Dictionary{
        {"presetSizes", defaultPresetSizes()}, {"limitSize", defaultLimitSize()},
        {"horizontalIconAssetsName", ""},      {"verticalIconAssetsName", ""},
        {"chainOnIconAssetsName", ""},         {"chainOffIconAssetsName", ""}};
}

PlistValue::Array PEResizeTool::defaultPresetSizes() {
    return {240, 320, 480, 640, 800, 960, 1024, 2048};
}

void PEResizeTool::setup() {
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    // Kept for OK, so the resize always starts from the picture as the tool found it.
    originalImage_ = editor->originalImage();
    editor->fixZoomScaleWithAnimated(true);
    bar_ = PEToolPanel::barWithSide(*editor, kSwitchWidth, 0.97);
    // Without a container the tool builds nothing more, so resizePanel_ stays empty and OK answers
    // with the not-set-up error.
    if (!bar_.container) {
        return;
    }
    switchBtn_ = PEImageEditorTheme::menuItemWithFrameTargetActionToolInfo(
        bar_.side->bounds(), weakSelf<PEResizeTool>(),
        weakAction(self<PEResizeTool>(), &PEResizeTool::pushedSwitchBtn), nullptr);
    // Tag 0 is width mode, so a fresh tool's presets set the width.
    switchBtn_->setTag(0);
    switchBtn_->setIconImage(
        imageForKeyDefaultImageName(kSwitchModes[0].iconKey, kSwitchModes[0].iconFile));
    bar_.side->addSubview(switchBtn_);

    // The panel works in pixels, as the resize makes them (scale 1): a 2x picture's point
    // size would halve every side the user reads and every size he picks.
    const CGSize pixels = originalImage_
                              ? CGSizeMake(originalImage_->size().width * originalImage_->scale(),
                                           originalImage_->size().height * originalImage_->scale())
                              : CGSizeZero;
    auto area = editor->imageView()->superview();
    // The panel covers the picture area when the image view has a superview, else the editor's
    // whole view.
    resizePanel_ = _PEResizePanel::initWithFrameOriginalSizeTool(
        area ? area->frame() : editor->view()->bounds(), pixels, this);
    auto tint = PEImageEditorTheme::theme()->toolbarColor();
    resizePanel_->setBackgroundColor(tint ? tint->colorWithAlphaComponent(0.4) : nullptr);
    // Applied after the panel is built, because setLimitSize also clamps the width already in the
    // fields and, with the chain on, the height with it.
    resizePanel_->setLimitSize(limitSize());
    editor->view()->addSubview(resizePanel_);

    setResizeMenu();
    PEToolPanel::slideIn(*editor, bar_);
}

void PEResizeTool::setResizeMenu() {
    if (!bar_.strip) {
        return;
    }
    auto info = toolInfo();
    const PlistValue::Array* given = nullptr;
    if (info && info->optionalInfo() && info->optionalInfo()->contains("presetSizes")) {
        given = info->optionalInfo()->at("presetSizes").array();
    }
    // An empty list counts as none.
    const PlistValue::Array sizes = given && !given->empty() ? *given : defaultPresetSizes();
    std::vector<std::shared_ptr<PEToolbarMenuItem>> items;
    const CGRect frame = CGRectMake(0, 0, PEToolPanel::kItemWidth, bar_.strip->frame().size.height);
    for (const PlistValue& size : sizes) {
        auto item = PEImageEditorTheme::menuItemWithFrameTargetActionToolInfo(
            frame, weakSelf<PEResizeTool>(),
            weakAction(self<PEResizeTool>(), &PEResizeTool::tappedResizePanel), nullptr);
        // The preset's raw value rides on the item, and tappedResizePanel reads it back under the
        // same key.
        PEViewToolInfo::setUserInfo(*item,
                                    NSDictionary::dictionaryWithDictionary({{"size", size}}));
        // The icon's text is the value as %@ prints it.
        item->setIconImage(imageWithString(NSString::stringWithFormat("%@", size)));
        items.push_back(item);
    }
    PEToolPanel::layOutItems(*bar_.strip, items);
}

std::shared_ptr<UIImage> PEResizeTool::imageWithString(const std::string& text) {
    auto theme = PEImageEditorTheme::theme();
    const CGSize size = CGSizeMake(kPresetIconSide, kPresetIconSide);
    auto label = UILabel::initWithFrame(CGRectMake(0, 0, size.width, size.height));
    label->setText(text);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(UIFont::boldSystemFontOfSize(30));
    label->setBackgroundColor(theme->toolbarTextColor());
    label->setTextColor(theme->toolbarColor());
    // Scale 0 renders at the screen's scale; the context is not opaque, and the label's own
    // background fills the square.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    auto context = UIGraphicsGetCurrentContext();
    if (context) {
        ViewRenderer::renderInContext(*label, context);
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void PEResizeTool::pushedSwitchBtn(UIGestureRecognizer&) {
    if (!switchBtn_) {
        return;
    }
    // Any tag but 1 goes to 1, so the tag only alternates between the two rows of kSwitchModes,
    // which the index below relies on.
    const long tag = switchBtn_->tag() == 1 ? 0 : 1;
    switchBtn_->setTag(tag);
    const SwitchMode& mode = kSwitchModes[tag];
    switchBtn_->setIconImage(imageForKeyDefaultImageName(mode.iconKey, mode.iconFile));
    PEToolPanel::flash(switchBtn_);
}

void PEResizeTool::tappedResizePanel(UIGestureRecognizer& sender) {
    auto item = sender.view();
    if (!item) {
        return;
    }
    auto info = std::dynamic_pointer_cast<NSDictionary>(PEViewToolInfo::userInfo(*item));
    // An item with no dictionary or no "size" gives a null value and leaves the fields alone; the
    // item still flashes.
    const PlistValue& size = info ? info->objectForKey("size") : PlistValue();
    if (!size.isNull() && resizePanel_ && switchBtn_) {
        // Narrowed to float before the panel takes it, the same single precision limitSize uses.
        const auto value = static_cast<float>(size.doubleValue());
        if (switchBtn_->tag() != 0) {
            resizePanel_->setImageHeight(value);
        } else {
            resizePanel_->setImageWidth(value);
        }
    }
    PEToolPanel::flash(item);
}

void PEResizeTool::executeWithCompletionBlock(Completion completion) {
    if (!resizePanel_) {
        completion(nullptr, PECoreImageRender::failure(staticClassName(), PEToolMessage::notSetUp),
                   nullptr);
        return;
    }
    // Read here on the main thread at OK; only this size and the original picture go into the
    // background block.
    const CGSize size = resizePanel_->imageSize();
    // Written negated so that a NaN side fails too; a cleared field reads as 0 and fails.
    if (!(size.width > 0) || !(size.height > 0)) {
        completion(nullptr, PECoreImageRender::failure(staticClassName(), kEmptySize), nullptr);
        return;
    }
    // A resize shows no spinner.
    execution().run(
        nullptr, CGPointZero,
        [image = originalImage_, size] { return Utility::resize(image, size); },
        std::move(completion), staticClassName(), kResizeFailed);
}

float PEResizeTool::limitSize() const {
    auto info = toolInfo();
    const PlistValue* given = nullptr;
    if (info && info->optionalInfo() && info->optionalInfo()->contains("limitSize")) {
        given = &info->optionalInfo()->at("limitSize");
    }
    // A key that is present with a null value counts as absent.
    if (!given || given->isNull()) {
        return static_cast<float>(defaultLimitSize());
    }
    const std::optional<double> limit = numberIn(*given);
    if (!limit) {
        NSLog("PEResizeTool: \"limitSize\" %@ is no number; the limit is %g", given->description(),
              defaultLimitSize());
        return static_cast<float>(defaultLimitSize());
    }
    // Zero, negative or fractional limits pass through here; setLimitSize raises any limit below 1
    // to 1.
    return static_cast<float>(*limit);
}

void PEResizeTool::cleanup() {
    // Ended first, even when no editor is left to tidy.
    execution().end();
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    editor->resetZoomScaleWithAnimated(true);
    if (resizePanel_) {
        // Dismisses the number pad before the panel leaves the view.
        resizePanel_->endEditing(true);
        resizePanel_->removeFromSuperview();
    }
    PEToolPanel::slideOutAndRemove(*editor, bar_);
}
