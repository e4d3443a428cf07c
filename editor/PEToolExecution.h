// A tool's OK that renders the final picture in the background, behind the theme's
// spinner where the tool shows one. An OK while one is under way joins it: it gets the
// same answer and puts up no second spinner. The spinner stays until the tool ends; from
// then on an OK, and a picture that was still on its way, are answered with an error (the
// editor ignores a late answer, but it is owed one); so is a picture whose tool is gone.
// Main thread only.
#pragma once

#include "editor/PECoreImageRender.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>
#include <vector>

class UIView;

class PEToolExecution {
public:
    PEToolExecution() = default;
    // The render under way shares the state: a copy would end it for the other.
    PEToolExecution(const PEToolExecution&) = delete;
    PEToolExecution& operator=(const PEToolExecution&) = delete;
    ~PEToolExecution() { state_->ended = true; }

    // `render` runs on the background queue unless an OK is under way; `answer` gets its
    // picture on the main thread, or failure(domain, what) when it made none. The spinner,
    // unless one is up, is centred on `centre` in `parent` (none without a parent).
    void run(const std::shared_ptr<UIView>& parent, const CGPoint& centre,
             PECoreImageRender::Render render, PECoreImageRender::Answer answer,
             const std::string& domain, const PEToolMessage& what);
    // Takes the spinner down; what is answered from now on is an error in the domain.
    void end();

private:
    // Shared with the render under way, whose answer may come after the tool is gone.
    struct State {
        // The answers owed by the OK under way; empty when none is.
        std::vector<PECoreImageRender::Answer> waiting;
        bool ended = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::shared_ptr<UIView> indicatorView_;
};
