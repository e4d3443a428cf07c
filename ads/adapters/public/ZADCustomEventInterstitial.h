// An interstitial the application's own ad code serves in the mediation waterfall,
// registered as a custom banner event is (see ZADCustomEventBanner.h), its class methods
// adopting ZADCustomEventInterstitial::ClassMethods.
#pragma once

#include "ads/adapters/public/ZADCustomEventInterstitialDelegate.h"

#include <memory>
#include <optional>
#include <string>

class UIViewController;
class ZADCustomEventRequest;

class ZADCustomEventInterstitial {
public:
    // The class side: a class whose class methods adopt this makes custom interstitial
    // events through its plain factory.
    class ClassMethods {
    public:
        virtual ~ClassMethods() = default;
    };

    virtual ~ZADCustomEventInterstitial() = default;

    // Loads an interstitial; the answer goes to the delegate.
    virtual void requestInterstitialAdWithParameterLabelRequest(
        const std::optional<std::string>& parameter, const std::optional<std::string>& label,
        const std::shared_ptr<ZADCustomEventRequest>& request) = 0;
    virtual void presentFromRootViewController(const std::shared_ptr<UIViewController>& root) = 0;

    std::shared_ptr<ZADCustomEventInterstitialDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZADCustomEventInterstitialDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<ZADCustomEventInterstitialDelegate> delegate_;
};
