/*
 * Runs the harness set-up and then registers the editor's classes.
 */
#include "tests/support/editor/EditorTesting.h"

#include "editor/EditorClasses.h"
#include "tests/support/harness/HarnessTesting.h"

void setUpEditorTesting() {
    setUpHarnessTesting();
    registerEditorClasses();
}
