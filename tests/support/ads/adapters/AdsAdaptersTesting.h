#pragma once

// The mediation layer's set-up with the built-in adapters registered.
// The test custom event (TestCustomEvent) is registered too.
void setUpAdsAdaptersTesting();
