// Registers the mail and message composers with the class registry (the app looks the
// mail composer up by name to learn whether mail exists at all).
#pragma once

void registerMessageUIClasses();
