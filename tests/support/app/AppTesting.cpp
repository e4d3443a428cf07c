/*
 * Runs the harness, services and app set-up once per test program; the services set-up runs the
 * harness set-up again, which only re-registers UIKit's classes.
 */
#include "tests/support/app/AppTesting.h"

#include "app/AppClasses.h"
#include "tests/support/harness/HarnessTesting.h"
#include "tests/support/services/ServicesTesting.h"

void setUpAppTesting() {
    setUpHarnessTesting();
    setUpServicesTesting();
    registerAppClasses();
}
