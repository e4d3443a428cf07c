#include "tests/support/webkit/WebKitTesting.h"

#include "platform/uikit/UIKitClasses.h"
#include "platform/webkit/WebKitClasses.h"
#include "platform/webkit/WebKitStorageBudget.h"
#include "tests/support/TestRunFolder.h"

void setUpWebKitTesting() {
    registerUIKitClasses();
    registerWebKitClasses();
    // The web processes' temporary files in the run's folder, counted in the budget.
    WebKitStorageBudget::useTemporaryFolder(TestRunFolder::temporaryFolder());
}
