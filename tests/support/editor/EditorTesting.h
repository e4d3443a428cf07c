// What the editor's test program sets up once at start: the editor's classes are
// registered and touches are played as the harness plays them.
#pragma once

void setUpEditorTesting();
