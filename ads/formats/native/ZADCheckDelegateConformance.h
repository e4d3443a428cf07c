// Whether an ad loader's delegate adopts the delegate protocol a native ad class requires
// (a null delegate adopts none). When not, `error` (when given) gets the private error 3
// that names the protocol and the delegate's class.
#pragma once

#include <memory>

class NSError;
class ZADAdLoaderDelegate;
class ZADAdLoading;

bool ZADCheckDelegateConformance(const std::shared_ptr<ZADAdLoaderDelegate>& delegate,
                                 const ZADAdLoading& adClass, std::shared_ptr<NSError>* error);
