/*
 * Drives the effect tool. setup keeps the editor's picture and a copy at the image view's size,
 * freezes the zoom, and fills a menu strip whose first item is selected. Selecting an item makes
 * that entry's effect class, places it over the image view and makes the tool its delegate. Each
 * selection or setting change renders the small copy on the background queue, and generation_ lets
 * only the newest render reach the view. ended_, set by cleanup, stops taps, setting changes and
 * late previews, while OK renders the full picture through execution() with the settings read at
 * that moment.
 */
#include "editor/tools/effect/PEEffectTool.h"

#include "app/categories/UIDevice+SystemVersion.h"
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEImageToolInfo.h"
#include "editor/PEPreviewGate.h"
#include "editor/PEToolPanel.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/categories/UIImage+Utility.h"
#include "editor/categories/UIView+PEImageToolInfo.h"
#include "editor/tools/effect/PEEffectBase.h"
#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/WeakAction.h"

namespace {
// The message key and default text passed to execution().run for a render that fails.
constexpr PEToolMessage kEffectFailed{"PEEffectTool_FailedMessage",
                                      "The effect could not be applied."};
} // namespace

std::optional<std::vector<std::shared_ptr<PEImageToolInfo>>>
PEEffectTool::ClassMethods::subtools(const Class&) const {
    return PEImageToolInfo::toolsWithToolClass("PEEffectBase");
}

std::string PEEffectTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PEEffectTool_DefaultTitle", "Effect");
}

bool PEEffectTool::ClassMethods::isAvailable(const Class&) const {
    return SystemVersion::iosVersion() >= 5.0;
}

void PEEffectTool::setup() {
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    originalImage_ = editor->originalImage();
    // Previews cost the view's pixels, not the full picture's.
    thumbnailImage_ = Utility::resize(originalImage_, editor->imageView()->frame().size);
    // Undone by the reset in cleanup.
    editor->fixZoomScaleWithAnimated(true);

    menuScroll_ = PEToolPanel::menuStrip(*editor);
    if (!menuScroll_) {
        // With no strip there is nothing to fill or slide; cleanup checks menuScroll_ for the same
        // reason.
        return;
    }
    setEffectMenu();
    PEToolPanel::slideIn(*editor, menuScroll_);
}

void PEEffectTool::cleanup() {
    ended_ = true;
    if (selectedEffect_) {
        selectedEffect_->cleanup();
    }
    execution().end();
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    editor->resetZoomScaleWithAnimated(true);
    if (menuScroll_) {
        PEToolPanel::slideOutAndRemove(*editor, menuScroll_);
    }
}

void PEEffectTool::setEffectMenu() {
    auto info = toolInfo();
    if (!info || !menuScroll_) {
        return;
    }
    // The last callback selects the first item it is given while none is selected.
    PEToolPanel::fillWithEntries(*menuScroll_, info->sortedSubtools(), weakSelf<PEEffectTool>(),
                                 weakAction(self<PEEffectTool>(), &PEEffectTool::tappedMenu),
                                 [this](const std::shared_ptr<PEToolbarMenuItem>& item) {
                                     if (!selectedMenu_) {
                                         setSelectedMenu(item);
                                     }
                                 });
}

void PEEffectTool::tappedMenu(UIGestureRecognizer& sender) {
    auto item = sender.view();
    // Taps that arrive after cleanup are ignored.
    if (!item || ended_) {
        return;
    }
    PEToolPanel::flash(item);
    setSelectedMenu(item);
}

void PEEffectTool::setSelectedMenu(const std::shared_ptr<UIView>& menu) {
    if (!menu || menu == selectedMenu_) {
        return;
    }
    auto editor = this->editor();
    auto entry = PEViewToolInfo::toolInfo(*menu);
    // The entry's class name is looked up; the object it makes must be a PEEffectBase.
    const Class* cls = entry ? NSClassFromString(entry->toolName()) : nullptr;
    auto effect = cls ? std::dynamic_pointer_cast<PEEffectBase>(cls->alloc()) : nullptr;
    // Checked before the highlight moves, so an item that fails leaves the old selection whole.
    if (!editor || !effect) {
        NSLog("PEEffectTool: %@ is no effect", entry ? entry->toolName() : std::string("(null)"));
        return;
    }
    if (selectedMenu_) {
        selectedMenu_->setBackgroundColor(UIColor::clearColor());
    }
    selectedMenu_ = menu;
    selectedMenu_->setBackgroundColor(PEImageEditorTheme::theme()->toolbarSelectedButtonColor());

    auto imageView = editor->imageView();
    // Put in the image view's superview at the image view's frame, so the effect's controls lie
    // over the picture.
    effect->initWithSuperViewImageViewFrameToolInfo(imageView->superview(), imageView->frame(),
                                                    entry);
    setSelectedEffect(effect);
}

void PEEffectTool::setSelectedEffect(const std::shared_ptr<PEEffectBase>& effect) {
    if (effect == selectedEffect_) {
        return;
    }
    if (selectedEffect_) {
        // The old effect cleans up before it is replaced, so its controls do not stay behind.
        selectedEffect_->cleanup();
    }
    selectedEffect_ = effect;
    if (!selectedEffect_) {
        return;
    }
    // Makes the new effect's setting changes reach effectParameterDidChange.
    selectedEffect_->setDelegate(std::static_pointer_cast<PEEffectDelegate>(self<PEEffectTool>()));
    buildThumbnailImage();
}

void PEEffectTool::buildThumbnailImage() {
    startPreview(false);
}

void PEEffectTool::effectParameterDidChange(PEEffectBase& effect) {
    // enter fails while another setting's preview runs, so the change is dropped.
    if (&effect != selectedEffect_.get() || ended_ || !PEPreviewGate::of<PEEffectTool>().enter()) {
        return;
    }
    startPreview(true);
}

void PEEffectTool::startPreview(bool guarded) {
    if (!selectedEffect_) {
        return;
    }
    // Selecting gives generation 1 and a change gives 2; if render 1 returns after render 2,
    // previewDidFinish drops it because generation_ is 2.
    const uint64_t generation = ++generation_;
    dispatch_async(PECoreImageRender::backgroundQueue(),
                   [weakTool = weakSelf<PEEffectTool>(), render = selectedEffect_->render(),
                    source = thumbnailImage_, generation, guarded] {
                       auto preview = render(source);
                       dispatch_async(dispatch_get_main_queue(),
                                      weakCall(weakTool, [preview, generation](PEEffectTool& tool) {
                                          tool.previewDidFinish(preview, generation);
                                      }));
                       // Only guarded previews entered the gate, so only they leave it, once their
                       // result has been queued for the main thread.
                       if (guarded) {
                           PEPreviewGate::of<PEEffectTool>().leave();
                       }
                   });
}

void PEEffectTool::previewDidFinish(const std::shared_ptr<UIImage>& image, uint64_t generation) {
    // A later preview is on its way; the tool's end hands the view back to the editor.
    if (ended_ || generation != generation_) {
        return;
    }
    auto editor = this->editor();
    // A failed render keeps the last preview shown.
    if (!image) {
        NSLog("PEEffectTool: %@ gave no preview; the picture stays as it was",
              selectedEffect_ ? selectedEffect_->className() : std::string("(null)"));
        return;
    }
    if (editor) {
        editor->imageView()->setImage(image);
    }
}

void PEEffectTool::executeWithCompletionBlock(Completion completion) {
    auto editor = this->editor();
    auto view = editor ? editor->view() : nullptr;
    // OK takes the settings as they stand now, whatever the last preview showed.
    auto render = selectedEffect_ ? selectedEffect_->render() : PEEffectBase().render();
    // The view and its centre go with the work, which runs on the full original, not the small
    // copy.
    execution().run(
        view, view ? view->center() : CGPointZero,
        [render, image = originalImage_] { return render(image); }, std::move(completion),
        staticClassName(), kEffectFailed);
}
