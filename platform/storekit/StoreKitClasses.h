// Registers the store's classes with the class registry; calling it again changes nothing.
#pragma once

void registerStoreKitClasses();
