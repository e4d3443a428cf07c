/*
 * Adjusts the saturation, brightness and contrast of the editor's picture with a chain of three
 * Core Image filters. setup keeps the editor's picture and a copy sized to the image view, freezes
 * the zoom and, when a menu strip exists, builds the sliders. Each slider move sends the thumbnail
 * and the slider values to a preview gate, and the result replaces the image view's picture. OK
 * runs the same chain over the full picture through execution(). cleanup sets ended_, so results
 * that arrive later are dropped, then removes the sliders and restores the zoom.
 */
#include "editor/tools/adjustment/PEAdjustmentTool.h"

#include "app/categories/UIDevice+SystemVersion.h"
#include "app/categories/UIView+UIViewx.h"
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEPreviewGate.h"
#include "editor/PEToolSlider.h"
#include "editor/categories/UIImage+Utility.h"
#include "platform/coreimage/CIFilter.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSNumber.h"
#include "platform/uikit/CIImage+UIKitAdditions.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/WeakAction.h"

namespace {
// The failure text that execution().run reports when OK's render gives no picture.
constexpr PEToolMessage kAdjustFailed{"PEAdjustmentTool_FailedMessage",
                                      "The picture could not be adjusted."};
// The filter's output fed on as the next one's input, with one number set after the
// filter's defaults.
std::shared_ptr<CIFilter> chained(const char* name, const std::shared_ptr<CIImage>& input,
                                  const char* key, float value) {
    // When no filter is made, no value is set and null comes back. filteredImage turns that into a
    // null input for the next step.
    auto filter = PECoreImageRender::filterForImage(name, input);
    if (filter) {
        filter->setValueForKey(NSNumber::numberWithDouble(value), key);
    }
    return filter;
}
} // namespace

std::string PEAdjustmentTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PEAdjustmentTool_DefaultTitle",
                                                          "Adjustment");
}

bool PEAdjustmentTool::ClassMethods::isAvailable(const Class&) const {
    // Compares against version 5.0, so a system at 4.3 does not offer the tool.
    return SystemVersion::iosVersion() >= 5.0;
}

std::optional<PlistValue::Dictionary>
PEAdjustmentTool::ClassMethods::optionalInfo(const Class&) const {
    // setIconForSliderWithKeyDefaultIconName looks up each key, and each slider passes its own
    // fallback picture name.
    return PlistValue::Dictionary{{"saturationIconAssetsName", ""},
                                  {"brightnessIconAssetsName", ""},
                                  {"contrastIconAssetsName", ""}};
}

void PEAdjustmentTool::setup() {
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    originalImage_ = editor->originalImage();
    // The preview renders at the image view's size, not the full size. If the frame is under one
    // pixel on a side, resize gives a null thumbnail.
    thumbnailImage_ = Utility::resize(originalImage_, editor->imageView()->frame().size);
    editor->fixZoomScaleWithAnimated(true);
    // The sliders stand above the editor's menu: without it there is no place for them.
    if (!editor->menuView()) {
        // Returning here leaves every slider null, so currentSettings gives the neutral values and
        // OK runs the chain with them.
        return;
    }
    setupSlider();
}

void PEAdjustmentTool::cleanup() {
    // This is set before anything is torn down, so a preview delivered afterwards leaves the image
    // view alone.
    ended_ = true;
    execution().end();
    for (const auto& slider : {saturationSlider_, brightnessSlider_, contrastSlider_}) {
        if (slider && slider->superview()) {
            // The container is removed, not only the slider, because setupSlider positions each
            // slider through its superview.
            slider->superview()->removeFromSuperview();
        }
    }
    if (auto editor = this->editor()) {
        editor->resetZoomScaleWithAnimated(true);
    }
}

std::shared_ptr<UISlider> PEAdjustmentTool::sliderWithValueMinimumValueMaximumValue(float value,
                                                                                    float minimum,
                                                                                    float maximum) {
    // editor() is dereferenced without a check, which holds only because setup returned early when
    // the editor or the menu was missing.
    auto slider = PEToolSlider::sliderInContainer(*editor()->view(), CGSizeMake(240, 35), 260, true,
                                                  value, minimum, maximum);
    slider->addTargetActionForControlEvents(
        self<PEAdjustmentTool>(), &PEAdjustmentTool::sliderDidChange, UIControlEventValueChanged);
    return slider;
}

void PEAdjustmentTool::setIconForSliderWithKeyDefaultIconName(UISlider& slider,
                                                              const std::string& key,
                                                              const std::string& defaultIconName) {
    auto icon = imageForKeyDefaultImageName(key, defaultIconName);
    slider.setThumbImageForState(icon, UIControlStateNormal);
    slider.setThumbImageForState(icon, UIControlStateHighlighted);
}

void PEAdjustmentTool::setupSlider() {
    auto editor = this->editor();
    auto view = editor->view();
    const float viewWidth = UIViewx::width(*view);

    saturationSlider_ = sliderWithValueMinimumValueMaximumValue(1, 0, 2);
    auto saturation = saturationSlider_->superview();
    // For example, with a menu top at 500 the saturation container is centred at y 470.
    saturation->setCenter(CGPointMake(viewWidth / 2, UIViewx::top(*editor->menuView()) - 30));
    setIconForSliderWithKeyDefaultIconName(*saturationSlider_, "saturationIconAssetsName",
                                           "saturation.png");

    // Upright at the edges: the container turned a quarter back, minimum at the bottom.
    brightnessSlider_ = sliderWithValueMinimumValueMaximumValue(0, -1, 1);
    PEToolSlider::placeUprightAbove(*brightnessSlider_, 20, *saturationSlider_);
    setIconForSliderWithKeyDefaultIconName(*brightnessSlider_, "brightnessIconAssetsName",
                                           "brightness.png");

    contrastSlider_ = sliderWithValueMinimumValueMaximumValue(1, 0.5, 1.5);
    // The upright sliders sit 20 points in from each edge. In a 320-wide view, contrast is at x
    // 300.
    PEToolSlider::placeUprightAbove(*contrastSlider_, viewWidth - 20, *saturationSlider_);
    setIconForSliderWithKeyDefaultIconName(*contrastSlider_, "contrastIconAssetsName",
                                           "contrast.png");
}

PEAdjustmentTool::Settings PEAdjustmentTool::currentSettings() const {
    // A slider that was never made counts as its neutral value, the same as the Settings defaults.
    return {saturationSlider_ ? saturationSlider_->value() : 1.0f,
            brightnessSlider_ ? brightnessSlider_->value() : 0.0f,
            contrastSlider_ ? contrastSlider_->value() : 1.0f};
}

void PEAdjustmentTool::sliderDidChange(UISlider&) {
    if (ended_) {
        return;
    }
    PEPreviewGate::of<PEAdjustmentTool>().preview(
        [thumbnail = thumbnailImage_, settings = currentSettings()] {
            return filteredImage(thumbnail, settings);
        },
        weakCall(weakSelf<PEAdjustmentTool>(), [](PEAdjustmentTool& tool, const auto& preview) {
            auto editor = tool.editor();
            // ended_ is checked again on delivery, because cleanup may run between the request and
            // the answer.
            if (!tool.ended_ && editor) {
                editor->imageView()->setImage(preview);
            }
        }));
}

void PEAdjustmentTool::executeWithCompletionBlock(Completion completion) {
    auto editor = this->editor();
    if (!editor) {
        // With no editor, the completion is answered at once with a not-set-up failure and no
        // picture.
        completion(nullptr, PECoreImageRender::failure(staticClassName(), PEToolMessage::notSetUp),
                   nullptr);
        return;
    }
    auto view = editor->view();
    execution().run(
        view, view->center(),
        [image = originalImage_, settings = currentSettings()] {
            return filteredImage(image, settings);
        },
        std::move(completion), staticClassName(), kAdjustFailed);
}

std::shared_ptr<UIImage> PEAdjustmentTool::filteredImage(const std::shared_ptr<UIImage>& image,
                                                         const Settings& settings) {
    auto colour = chained("CIColorControls", UIKitAdditions::initWithImage(image),
                          "inputSaturation", settings.saturation);
    // Brightness maps to exposure stops: 0.5 gives 1 EV and -1 gives -2 EV.
    auto exposure = chained("CIExposureAdjust", colour ? colour->outputImage() : nullptr, "inputEV",
                            2 * settings.brightness);
    // Contrast is squared into the gamma power: 1.5 gives 2.25, 0.5 gives 0.25, and 1 gives 1.
    auto gamma = chained("CIGammaAdjust", exposure ? exposure->outputImage() : nullptr,
                         "inputPower", settings.contrast * settings.contrast);
    // A null last filter gives a null picture.
    return gamma ? PECoreImageRender::renderedImage(*gamma) : nullptr;
}
