#pragma once

// Registers the library's classes by name.
void registerSafariServicesClasses();
