// The ways back to a fresh process: each process-wide object (a singleton, a cache, an
// installed hook) registers its reset where it is defined, and the test main runs them all
// around each test, so that no list of them is kept by hand. The program never runs them.
//
//     namespace {
//     const ProcessResets::Registration kNSBundleReset(ProcessResets::Stage::Foundation,
//                                                      &NSBundle::resetForTesting);
//     }
//
// The registration is named after its file: the build compiles several sources as one, where
// two anonymous namespaces are one.
// An object of a library a program does not link registers nothing, and has nothing to
// reset there. A shared object made on first use (a template's) registers when it is made.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class ProcessResets {
public:
    // When a reset runs: stage by stage in this order, and within a stage in the order the
    // resets registered. Higher layers go first, since their objects hold on to those of
    // the layers below and may still use them while they go; where that is not the whole
    // reason, the stage says why.
    enum class Stage {
        App,
        Editor,
        Services,
        Harness,
        // The ad engine, a stage for each of its layers, the highest first for the reason
        // above (an ad view that goes puts its web view back in the render's pool and takes
        // its address out of the core's stash): in one stage their order would be the link's.
        // Within a layer the order is free: each reset puts values back, or lets go of an
        // object that touches no other object of its layer as it goes. Of the formats only
        // the shared rewarded video ad and the interstitial pool (its slots) are
        // process-wide; the engine keeps no state of its own (the public switches keep
        // theirs in the signals' application).
        AdFormats,
        AdRender,
        AdCore,
        AdSignals,
        AdBase,
        // The platform's frameworks above UIKit: web views, the advertising identifier.
        Frameworks,
        // After every singleton a class initialiser fills: the initialisers run again on the
        // next look-up of their class.
        Classes,
        // The application and its windows, before the rest of UIKit: letting go of the view
        // tree may still touch the keyboard, the screen and the animations.
        Application,
        UIKit,
        Photos,
        Foundation,
        // The font map is kept when the main bundle, back to its default by now, is the one
        // it was built from (building it again costs every test a font scan).
        Fonts,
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
    std::mutex mutex_;
    std::vector<std::pair<Stage, std::function<void()>>> resets_;
};
