// Registers the ad formats' classes with the class registry. The program and the tests
// call it once before using the registry; calling it again changes nothing.
#pragma once

void registerAdsFormatsClasses();
