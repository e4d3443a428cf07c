#include "tests/support/webkit/WebKitTesting.h"

#include "platform/uikit/UIKitClasses.h"
#include "platform/webkit/WebKitClasses.h"

void setUpWebKitTesting() {
    registerUIKitClasses();
    registerWebKitClasses();
}
