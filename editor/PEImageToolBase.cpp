/*
 * Gives the default class-level description of an editor tool, and the default instance behaviour
 * that concrete tools build on. The class methods locate a tool's icon in the editor bundle and
 * place it in menu order by finding its class name in kStandardOrder. The base itself reports that
 * it is unavailable and has no subtools or extra settings. An instance holds its screen and menu
 * entry weakly. Every OK answers through execution_ by way of answerInBackground: the picture is
 * built on a background queue and answered on the main thread.
 */
#include "editor/PEImageToolBase.h"

#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEImageToolInfo.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {
// The editor's standard tools in menu order; tools outside it say where they go.
constexpr std::array<std::string_view, 7> kStandardOrder = {
    "PEFilterTool", "PEAdjustmentTool", "PEEffectTool",    "PEBlurTool",
    "PERotateTool", "PEClippingTool",   "PEToneCurveTool",
};
} // namespace

std::optional<std::string>
PEImageToolBase::ClassMethods::defaultIconImagePath(const Class& self) const {
    auto theme = PEImageEditorTheme::theme();
    auto bundle = theme->bundle();
    // Without the editor bundle there is no path at all, rather than a path that leads nowhere.
    if (!bundle) {
        return std::nullopt;
    }
    return bundle->bundlePath() + "/" + self.name + "/" + theme->toolIconColor() + "/icon.png";
}

// Example: "PEBlurTool" is at index 3 and gets 3.0. A name that is not listed gets int64 max as a
// double, about 9.22e18, which sorts after every listed index.
double PEImageToolBase::ClassMethods::defaultDockedNumber(const Class& self) const {
    auto found = std::find(kStandardOrder.begin(), kStandardOrder.end(), self.name);
    if (found == kStandardOrder.end()) {
        // Not found is the largest index there is: after every listed tool.
        return static_cast<double>(std::numeric_limits<int64_t>::max());
    }
    return static_cast<double>(found - kStandardOrder.begin());
}

std::string PEImageToolBase::ClassMethods::defaultTitle(const Class&) const {
    return "DefaultTitle";
}

bool PEImageToolBase::ClassMethods::isAvailable(const Class&) const {
    return false;
}

std::optional<std::vector<std::shared_ptr<PEImageToolInfo>>>
PEImageToolBase::ClassMethods::subtools(const Class&) const {
    return std::nullopt;
}

std::optional<PlistValue::Dictionary>
PEImageToolBase::ClassMethods::optionalInfo(const Class&) const {
    return std::nullopt;
}

// References are weak, so editor() and toolInfo() turn null once the screen or the entry is gone.
void PEImageToolBase::initWithImageEditorWithToolInfo(
    const std::shared_ptr<PEImageToolHost>& editor,
    const std::shared_ptr<PEImageToolInfo>& toolInfo) {
    editor_ = editor;
    toolInfo_ = toolInfo;
}

// The picture is taken from the editor now, on the calling thread, and captured, so the background
// render never touches the host. With no editor the render gives null, and the completion gets the
// noPicture error.
void PEImageToolBase::executeWithCompletionBlock(Completion completion) {
    auto editor = this->editor();
    answerInBackground([image = editor ? editor->originalImage() : nullptr] { return image; },
                       std::move(completion));
}

void PEImageToolBase::answerInBackground(std::function<std::shared_ptr<UIImage>()> build,
                                         Completion completion) {
    // With no parent view there is no spinner, so the centre is unused. The class name is the
    // error domain.
    execution_.run(nullptr, CGPointZero, std::move(build), std::move(completion), className(),
                   PEToolMessage::noPicture);
}

std::shared_ptr<UIImage>
PEImageToolBase::imageForKeyDefaultImageName(const std::string& key,
                                             const std::string& defaultImageName) const {
    auto info = toolInfo();
    // Only a non-empty string setting counts; an absent dictionary, a non-string value or an empty
    // name falls back to the editor bundle's file for this class.
    if (info && info->optionalInfo()) {
        const std::string* name = (*info->optionalInfo())[key].string();
        if (name && !name->empty()) {
            return UIImage::imageNamed(*name);
        }
    }
    return PEImageEditorTheme::imageNamedImage(className(), defaultImageName);
}
