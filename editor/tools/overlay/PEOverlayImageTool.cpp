/*
 * Shared work of the overlay tools. Setup freezes the zoom, lays a clipping working view exactly
 * over the image view on screen, fills the strip from the folder and slides it in. Each tap adds
 * an overlay of the subclass's own class to that view. OK deactivates the overlays and renders
 * them over originalImage_, and cleanup undoes setup. ClassMethods built without Names stand for
 * the family base, which is never available and has no optional info.
 */
#include "editor/tools/overlay/PEOverlayImageTool.h"

#include "app/categories/UIDevice+SystemVersion.h"
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEImageToolInfo.h"
#include "editor/PEToolPanel.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/categories/UIImage+Utility.h"
#include "editor/categories/UIView+PEImageToolInfo.h"
#include "editor/tools/overlay/PEOverlayImageView.h"
#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>

namespace {
// Key under which each item's user info keeps its picture file's path; tappedPanel reads it back.
constexpr const char* kFilePathKey = "filePath";
constexpr double kOverlayIconSide = 50;
} // namespace

// With Names, the theme's localized string for titleKey, falling back to title; the family base
// takes the base class's default.
std::string PEOverlayImageTool::ClassMethods::defaultTitle(const Class& self) const {
    if (!names_) {
        return PEImageToolBase::ClassMethods::defaultTitle(self);
    }
    return PEImageEditorTheme::localizedStringWithDefault(names_->titleKey, names_->title);
}

// No Names means the family base, so it is unavailable whatever the system version.
bool PEOverlayImageTool::ClassMethods::isAvailable(const Class&) const {
    return names_ && SystemVersion::iosVersion() >= 5.0;
}

// setMenu reads the folderKey entry back, and uses defaultFolderPath when it is missing or not a
// string.
std::optional<PlistValue::Dictionary>
PEOverlayImageTool::ClassMethods::optionalInfo(const Class& self) const {
    if (!names_) {
        return std::nullopt;
    }
    return PlistValue::Dictionary{
        {names_->folderKey, defaultFolderPath(self.name, names_->folderName)},
        {"deleteIconAssetsName", ""}};
}

std::string PEOverlayImageTool::defaultFolderPath(const std::string& className,
                                                  const std::string& folder) {
    auto bundle = PEImageEditorTheme::theme()->bundle();
    // For example, bundle "/B", class "X" and folder "Y" give "/B/X/Y".
    return bundle ? bundle->bundlePath() + "/" + className + "/" + folder : std::string();
}

// Returning early leaves workingView_ null, which cleanup and executeWithCompletionBlock check
// for.
void PEOverlayImageTool::setup() {
    auto editor = this->editor();
    // The strip stands on the editor's menu: without it, no tool.
    if (!editor || !editor->menuView()) {
        return;
    }
    auto imageView = editor->imageView();
    // The picture OK renders onto, at its own size; it is taken from the editor, not from the
    // image view.
    originalImage_ = editor->originalImage();
    // The working view is made to match the picture on screen, which then must stay put.
    editor->fixZoomScaleWithAnimated(true);
    menuScroll_ = PEToolPanel::menuStrip(*editor);
    auto view = editor->view();
    // The image view's frame, converted into the editor view's coordinates, puts overlays over the
    // picture as it is shown. Clipping hides any part dragged past its edges.
    workingView_ = UIView::initWithFrame(
        imageView->superview()->convertRectToView(imageView->frame(), view.get()));
    workingView_->setClipsToBounds(true);
    view->addSubview(workingView_);
    // setMenu sizes its items from menuScroll_'s height, so the strip must exist first.
    setMenu();
    PEToolPanel::slideIn(*editor, menuScroll_);
}

void PEOverlayImageTool::cleanup() {
    // Runs ahead of the early return, so it also happens for a tool whose setup stopped short.
    execution().end();
    auto editor = this->editor();
    if (!editor || !workingView_) {
        return;
    }
    editor->resetZoomScaleWithAnimated(true);
    workingView_->removeFromSuperview();
    // The class would otherwise hold the last active overlay, and its picture, after the
    // tool is gone.
    setActiveOverlay(nullptr);
    PEToolPanel::slideOutAndRemove(*editor, menuScroll_);
}

void PEOverlayImageTool::setMenu() {
    auto info = toolInfo();
    std::string folder;
    if (info && info->optionalInfo()) {
        const PlistValue::Dictionary& settings = *info->optionalInfo();
        if (auto named = settings.find(names().folderKey);
            named != settings.end() && named->second.string()) {
            folder = *named->second.string();
        }
    }
    if (folder.empty()) {
        folder = defaultFolderPath(className(), names().folderName);
    }
    // A folder that cannot be listed gives no value and so no items; the error is not read.
    const auto entries =
        NSFileManager::defaultManager()->contentsOfDirectoryAtPathError(folder, nullptr);
    std::vector<std::shared_ptr<PEToolbarMenuItem>> items;
    const CGRect frame =
        CGRectMake(0, 0, PEToolPanel::kItemWidth, menuScroll_->frame().size.height);
    for (const std::string& entry : entries.value_or(std::vector<std::string>{})) {
        const std::string path = folder + "/" + entry;
        // Loading the file is the test that it is a picture. Only the path is kept, and the file
        // is loaded again on tap.
        auto picture = UIImage::imageWithContentsOfFile(path);
        if (!picture) {
            continue;
        }
        auto item = PEImageEditorTheme::menuItemWithFrameTargetActionToolInfo(
            frame, weakSelf<PEOverlayImageTool>(),
            weakAction(self<PEOverlayImageTool>(), &PEOverlayImageTool::tappedPanel), nullptr);
        item->setIconImage(
            Utility::aspectFit(picture, CGSizeMake(kOverlayIconSide, kOverlayIconSide)));
        PEViewToolInfo::setUserInfo(*item,
                                    NSDictionary::dictionaryWithDictionary({{kFilePathKey, path}}));
        items.push_back(item);
    }
    PEToolPanel::layOutItems(*menuScroll_, items);
}

void PEOverlayImageTool::tappedPanel(UIGestureRecognizer& recognizer) {
    // The recognizer's view is the tapped strip item.
    auto item = recognizer.view();
    if (!item) {
        return;
    }
    // A missing user info or key leaves path null, so nothing is added.
    auto userInfo = std::dynamic_pointer_cast<NSDictionary>(PEViewToolInfo::userInfo(*item));
    const std::string* path = userInfo ? userInfo->objectForKey(kFilePathKey).string() : nullptr;
    // A file gone since the strip was made adds nothing.
    auto picture = path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
    if (picture) {
        auto overlay = overlayWithImage(picture);
        // The frames' own doubles: the frame accessors round to single precision.
        const CGSize view = workingView_->frame().size, own = overlay->frame().size;
        const double w = view.width, h = view.height;
        // The overlay is fitted into half the view. A 300x200 view and a 100x100 overlay give
        // min(1.5, 1.0) = 1; a 400x100 overlay gives min(0.375, 1.0) = 0.375. minimumScale is not
        // applied here.
        overlay->setScale(std::min(w * 0.5 / own.width, h * 0.5 / own.height));
        overlay->setCenter(CGPointMake(w * 0.5, h * 0.5));
        workingView_->addSubview(overlay);
        // The overlay is activated only after it is added, so setActiveView can bring it to the
        // front of the working view.
        setActiveOverlay(overlay);
    }
    // The item flashes even when its file no longer loads.
    PEToolPanel::flash(item);
}

void PEOverlayImageTool::executeWithCompletionBlock(Completion completion) {
    if (!editor() || !workingView_) {
        // Set-up stopped short (no screen, or no menu to stand on); the screen still
        // waits for its answer.
        completion(nullptr, PECoreImageRender::failure(className(), PEToolMessage::notSetUp),
                   nullptr);
        return;
    }
    // Deactivating hides every overlay's delete button, handle and border, so the render shows
    // only the pictures.
    setActiveOverlay(nullptr);
    // The views are read here, on the main thread; only the laying over runs in the
    // background.
    answerInBackground(
        [picture = originalImage_,
         overlays = Utility::renderedOver(*workingView_, originalImage_)] {
            // With no picture, the size passed is CGSizeZero.
            return Utility::overlaid(picture, overlays, picture ? picture->size() : CGSizeZero);
        },
        std::move(completion));
}
