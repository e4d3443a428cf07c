#pragma once

// The mediation layer's set-up with the built-in adapters registered.
void setUpAdsAdaptersTesting();
