// What an ad loader's delegate must answer whatever it loads: that a load failed. The
// answers for each native ad type belong to that type's own delegate protocol, which a
// delegate adopts beside this one. Main thread.
#pragma once

#include <memory>

class NSError;
class ZADAdLoader;

class ZADAdLoaderDelegate {
public:
    virtual ~ZADAdLoaderDelegate() = default;
    virtual void adLoaderDidFailToReceiveAdWithError(ZADAdLoader& adLoader,
                                                     const std::shared_ptr<NSError>& error) = 0;
};
