// The ways back to a fresh process: each process-wide object (a singleton, a cache, an
// installed hook) registers its reset where it is defined, and the test main runs them all
// around each test, so that no list of them is kept by hand. The program never runs them.
//
//     namespace {
//     const ProcessResets::Registration kNSBundleReset(ProcessResets::Stage::Foundation,
//                                                      &NSBundle::resetForTesting);
//     }
//
// A layer above the platform names its own stage (`Stage::abovePlatform(level)`), once, in a
// header of its own that its registrations share.
//
// The registration is named after its file: the build compiles several sources as one, where
// two anonymous namespaces are one.
// An object of a library a program does not link registers nothing, and has nothing to
// reset there. A shared object made on first use (a template's) registers when it is made.
#pragma once

#include "platform/base/StagedSteps.h"

#include <functional>

class ProcessResets {
public:
    // When a reset runs: stage by stage, the earliest first, and within a stage in the order
    // the resets registered. Every layer above the platform goes first, since its objects
    // hold on to the platform's and may still use them while they go; then the platform's
    // own stages, in the order of their declarations below (where that is not the whole
    // reason, the stage says why).
    class Stage {
    public:
        // A stage of a layer above the platform, which picks its own `level` (above zero):
        // the higher the level, the sooner it runs, so a layer takes one above those of the
        // layers whose objects its own hold on to (the layers take tens, which leaves room
        // for one that comes between). The platform knows none of them.
        static constexpr Stage abovePlatform(int level) { return Stage(-level); }

        // The platform's frameworks above UIKit: web views, the advertising identifier.
        static const Stage Frameworks;
        // After every singleton a class initialiser fills: the initialisers run again on
        // the next look-up of their class.
        static const Stage Classes;
        // The application and its windows, before the rest of UIKit: letting go of the view
        // tree may still touch the keyboard, the screen and the animations.
        static const Stage Application;
        static const Stage UIKit;
        static const Stage Photos;
        static const Stage Foundation;
        // The font map is kept when the main bundle, back to its default by now, is the one
        // it was built from (building it again costs every test a font scan).
        static const Stage Fonts;

        friend constexpr bool operator<(Stage a, Stage b) { return a.order_ < b.order_; }

    private:
        constexpr explicit Stage(int order) : order_(order) {}

        // The place in the run: the layers above the platform below zero, the platform's
        // own stages from zero.
        int order_;
    };

    // The program's resets, which the registrations below fill.
    static ProcessResets& shared();
    // An empty list of one's own (tests).
    ProcessResets() = default;

    // Registers `reset` at `stage`; from any thread.
    void add(Stage stage, std::function<void()> reset);
    // Runs every registered reset, in the order above. A reset may register another: it
    // runs from the next time on.
    void runAll();

    // Registers its reset with the shared list when constructed: the form a registration
    // beside an object's definition takes.
    struct Registration {
        Registration(Stage stage, std::function<void()> reset) {
            shared().add(stage, std::move(reset));
        }
    };

private:
    StagedSteps<Stage> resets_;
};

inline constexpr ProcessResets::Stage ProcessResets::Stage::Frameworks{0};
inline constexpr ProcessResets::Stage ProcessResets::Stage::Classes{1};
inline constexpr ProcessResets::Stage ProcessResets::Stage::Application{2};
inline constexpr ProcessResets::Stage ProcessResets::Stage::UIKit{3};
inline constexpr ProcessResets::Stage ProcessResets::Stage::Photos{4};
inline constexpr ProcessResets::Stage ProcessResets::Stage::Foundation{5};
inline constexpr ProcessResets::Stage ProcessResets::Stage::Fonts{6};
