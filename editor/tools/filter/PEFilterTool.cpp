/*
 * Drives the filter tool: a strip with one item per filter entry, where items without an icon get
 * a thumbnail filtered in the background from a 50-point square copy of the picture. A tap filters
 * the whole original in the background. A process-wide gate keeps to one tap's preview at a time,
 * and generation_ lets only the newest be shown and stored in result_. OK answers result_ at once
 * unless a preview is running; then completions wait in waitingCompletions_ until previewDidFinish
 * or cleanup answers them. filteredImageWithToolInfo reads no tool state and makes filters only
 * from an entry's class name.
 */
#include "editor/tools/filter/PEFilterTool.h"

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
#include "editor/tools/filter/PEFilterBaseProtocol.h"
#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/WeakAction.h"

namespace {
// For example, 50 points at a screen scale of 2 makes a 100-pixel side.
constexpr double kThumbnailPoints = 50;
} // namespace

std::optional<std::vector<std::shared_ptr<PEImageToolInfo>>>
PEFilterTool::ClassMethods::subtools(const Class&) const {
    return PEImageToolInfo::toolsWithToolClass("PEFilterBase");
}

std::string PEFilterTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PEFilterTool_DefaultTitle", "Filter");
}

bool PEFilterTool::ClassMethods::isAvailable(const Class&) const {
    return SystemVersion::iosVersion() >= 5.0;
}

void PEFilterTool::setup() {
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    originalImage_ = editor->originalImage();
    // OK before any tap answers the picture unchanged.
    result_ = originalImage_;

    menuScroll_ = PEToolPanel::menuStrip(*editor);
    if (!menuScroll_) {
        return;
    }
    setFilterMenu();
    PEToolPanel::slideIn(*editor, menuScroll_);
}

void PEFilterTool::cleanup() {
    ended_ = true;
    execution().end();
    // Waiting OKs are answered with result_ as it stands, so none waits forever.
    for (auto& completion : std::exchange(waitingCompletions_, {})) {
        answerWithResult(std::move(completion));
    }
    if (auto editor = this->editor(); editor && menuScroll_) {
        PEToolPanel::slideOutAndRemove(*editor, menuScroll_);
    }
}

void PEFilterTool::setFilterMenu() {
    auto info = toolInfo();
    if (!info || !menuScroll_) {
        return;
    }
    std::vector<std::pair<std::weak_ptr<PEToolbarMenuItem>, std::shared_ptr<PEImageToolInfo>>>
        waiting;
    PEToolPanel::fillWithEntries(*menuScroll_, info->sortedSubtools(), weakSelf<PEFilterTool>(),
                                 weakAction(self<PEFilterTool>(), &PEFilterTool::tappedFilterPanel),
                                 [&](const std::shared_ptr<PEToolbarMenuItem>& item) {
                                     if (!item->iconImage()) {
                                         waiting.emplace_back(item,
                                                              PEViewToolInfo::toolInfo(*item));
                                     }
                                 });
    // Every item already has its icon, so there is no background work.
    if (waiting.empty()) {
        return;
    }
    const double side = kThumbnailPoints * UIScreen::mainScreen()->scale();
    dispatch_async(PECoreImageRender::backgroundQueue(), [image = originalImage_, side,
                                                          waiting = std::move(waiting)] {
        // One small copy for every thumbnail: filtering fourteen full pictures would
        // take as long as fourteen previews.
        const std::shared_ptr<UIImage> thumbnailSource =
            Utility::aspectFill(image, CGSizeMake(side, side));
        if (!thumbnailSource) {
            // If the copy cannot be made, the icons stay empty.
            return;
        }
        for (const auto& [waitingItem, waitingEntry] : waiting) {
            // One block per item, so each icon is set when its own filter finishes.
            dispatch_async(PECoreImageRender::backgroundQueue(),
                           [thumbnailSource, entry = waitingEntry, weakItem = waitingItem] {
                               auto thumbnail = filteredImageWithToolInfo(thumbnailSource, entry);
                               if (!thumbnail) {
                                   return;
                               }
                               dispatch_async(dispatch_get_main_queue(), [weakItem, thumbnail] {
                                   // An item gone by then drops its thumbnail.
                                   if (auto item = weakItem.lock()) {
                                       item->setIconImage(thumbnail);
                                   }
                               });
                           });
        }
    });
}

void PEFilterTool::tappedFilterPanel(UIGestureRecognizer& sender) {
    auto item = sender.view();
    auto entry = item ? PEViewToolInfo::toolInfo(*item) : nullptr;
    // A tap while another tap's preview runs is dropped.
    if (!entry || ended_ || !PEPreviewGate::of<PEFilterTool>().enter()) {
        return;
    }
    PEToolPanel::flash(item);

    const uint64_t generation = ++generation_;
    // Makes OK wait for this preview.
    rendering_ = true;
    dispatch_async(PECoreImageRender::backgroundQueue(), [weakTool = weakSelf<PEFilterTool>(),
                                                          image = originalImage_, entry,
                                                          generation] {
        // Always the original, so filters never stack: each tap replaces the last.
        auto preview = filteredImageWithToolInfo(image, entry);
        dispatch_async(
            dispatch_get_main_queue(),
            weakCall(weakTool, [preview, generation, name = entry->toolName()](PEFilterTool& tool) {
                tool.previewDidFinish(preview, generation, name);
            }));
        // Leaves the gate after queuing the result, so the next tap can start.
        PEPreviewGate::of<PEFilterTool>().leave();
    });
}

void PEFilterTool::previewDidFinish(std::shared_ptr<UIImage> image, uint64_t generation,
                                    const std::string& filterName) {
    // A later tap's preview is on its way; the tool's end hands the view back to the editor.
    if (ended_ || generation != generation_) {
        return;
    }
    // Cleared only by the newest preview; older ones were dropped above.
    rendering_ = false;
    if (image) {
        result_ = std::move(image);
        if (auto editor = this->editor()) {
            editor->imageView()->setImage(result_);
        }
    } else {
        // A failed filter keeps the previous result_.
        NSLog("PEFilterTool: %@ could not be applied; the picture stays as it was", filterName);
    }
    // Answered after result_ is updated, so waiting OKs get the newest picture.
    for (auto& completion : std::exchange(waitingCompletions_, {})) {
        answerWithResult(std::move(completion));
    }
}

void PEFilterTool::executeWithCompletionBlock(Completion completion) {
    // After the end the list has already been emptied, so the completion is answered at once.
    if (rendering_ && !ended_) {
        waitingCompletions_.push_back(std::move(completion));
        return;
    }
    answerWithResult(std::move(completion));
}

void PEFilterTool::answerWithResult(Completion completion) {
    // result_ is taken by value now, so a later tap does not change an answer already on its way.
    answerInBackground([result = result_] { return result; }, std::move(completion));
}

std::shared_ptr<UIImage>
PEFilterTool::filteredImageWithToolInfo(const std::shared_ptr<UIImage>& image,
                                        const std::shared_ptr<PEImageToolInfo>& toolInfo) {
    // Returns null when the entry is missing, the class is unknown, or the class does not conform
    // to PEFilterBaseProtocol.
    const Class* cls = toolInfo ? NSClassFromString(toolInfo->toolName()) : nullptr;
    const auto* filter =
        cls ? ClassRegistry::shared().classConformingTo<PEFilterBaseProtocol>(*cls) : nullptr;
    return filter ? filter->applyFilter(*cls, image) : nullptr;
}
