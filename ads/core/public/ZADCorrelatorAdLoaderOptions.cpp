/*
 * Copying builds a fresh options object and hands it this one's correlator pointer.
 */
#include "ads/core/public/ZADCorrelatorAdLoaderOptions.h"

std::shared_ptr<ZADAdLoaderOptions> ZADCorrelatorAdLoaderOptions::copy() const {
    auto options = init();
    options->setCorrelator(correlator_);
    return options;
}
