// A native ad the application's own ad code serves to an ad loader's waterfall, registered
// as a custom banner event is (see ZADCustomEventBanner.h), its class methods adopting
// ZADCustomEventNativeAd::ClassMethods.
#pragma once

#include "ads/adapters/public/ZADCustomEventNativeAdDelegate.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIViewController;
class ZADCustomEventRequest;

class ZADCustomEventNativeAd {
public:
    // The class side: a class whose class methods adopt this makes custom native ad events
    // through its plain factory.
    class ClassMethods {
    public:
        virtual ~ClassMethods() = default;
    };

    virtual ~ZADCustomEventNativeAd() = default;

    // Loads a native ad of one of the ad loader's types (its type names), with the
    // loader's options; the answer goes to the delegate.
    virtual void requestNativeAdWithParameterRequestAdTypesOptionsRootViewController(
        const std::optional<std::string>& parameter,
        const std::shared_ptr<ZADCustomEventRequest>& request,
        const std::vector<std::string>& adTypes,
        const std::vector<std::shared_ptr<NSObject>>& options,
        const std::shared_ptr<UIViewController>& rootViewController) = 0;
    // Whether the custom event's network records the clicks and impressions itself.
    virtual bool handlesUserClicks() const = 0;
    virtual bool handlesUserImpressions() const = 0;

    std::shared_ptr<ZADCustomEventNativeAdDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADCustomEventNativeAdDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<ZADCustomEventNativeAdDelegate> delegate_;
};
