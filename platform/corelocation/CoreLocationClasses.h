// Registers the location manager's class with the class registry; calling it again changes
// nothing. A program without it has no location services.
#pragma once

void registerCoreLocationClasses();
