/*
 * Registers UIKit's classes and, at the harness reset stage, points the touch injector's wait at
 * the current test's task environment, so waiting gestures advance mock time rather than real
 * time.
 */
#include "tests/support/harness/HarnessTesting.h"

#include "harness/HarnessResetStage.h"
#include "harness/TouchInjector.h"
#include "platform/base/ProcessResets.h"
#include "platform/uikit/UIKitClasses.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

void setUpHarnessTesting() {
    registerUIKitClasses();
    // After the injector's own reset, at the same stage.
    static const ProcessResets::Registration waitOnTheTestsClock(kHarnessResetStage, [] {
        TouchInjector::setWait([](double seconds) {
            // The environment is looked up each time a wait happens, not when it is registered, so
            // a test that is made later still gets found.
            if (TaskEnvironment* environment = TaskEnvironment::current()) {
                environment->letTimePass(seconds);
            } else {
                // Without an environment, no time passes and the test is marked failed.
                ADD_FAILURE() << "a gesture that waits needs the test's TaskEnvironment";
            }
        });
    });
}
