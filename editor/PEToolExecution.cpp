/*
 * Runs a tool's OK so that overlapping OKs share one background render and each gets exactly one
 * answer. State is shared with the render's answer closure, so a late answer still sees the ended
 * flag after the tool is gone.
 */
#include "editor/PEToolExecution.h"

#include "editor/PEToolPanel.h"
#include "platform/uikit/UIView.h"

#include <utility>

void PEToolExecution::run(const std::shared_ptr<UIView>& parent, const CGPoint& centre,
                          PECoreImageRender::Render render, PECoreImageRender::Answer answer,
                          const std::string& domain, const PEToolMessage& what) {
    // Once ended, the answer comes at once and nothing is rendered.
    if (state_->ended) {
        answer(nullptr, PECoreImageRender::failure(domain, PEToolMessage::notOpen), nullptr);
        return;
    }
    // A non-empty list means a render is under way; this answer joins it.
    const bool underWay = !state_->waiting.empty();
    state_->waiting.push_back(std::move(answer));
    if (underWay) {
        return;
    }
    // A spinner is put up only when none is currently in a view.
    if (parent && (!indicatorView_ || !indicatorView_->superview())) {
        indicatorView_ = PEToolPanel::startIndicator(parent, centre);
    }
    PECoreImageRender::renderThenAnswer(
        std::move(render),
        [state = state_, domain](std::shared_ptr<UIImage> image, std::shared_ptr<NSError> error,
                                 std::shared_ptr<NSObject> userInfo) {
            if (state->ended) {
                image = nullptr;
                userInfo = nullptr;
                error = PECoreImageRender::failure(domain, PEToolMessage::endedBeforeReady);
            }
            // The list is emptied before anyone is answered, so an answer that runs again starts a
            // fresh render instead of joining this finished one.
            for (const auto& owed : std::exchange(state->waiting, {})) {
                owed(image, error, userInfo);
            }
        },
        domain, what);
}

void PEToolExecution::end() {
    // The flag stays set: every later run answers notOpen.
    state_->ended = true;
    if (indicatorView_) {
        indicatorView_->removeFromSuperview();
    }
}
