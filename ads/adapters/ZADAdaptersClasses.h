// The built-in adapters' registration with the class registry, under the names the
// mediation configuration gives them.
#pragma once

void registerAdsAdaptersClasses();
