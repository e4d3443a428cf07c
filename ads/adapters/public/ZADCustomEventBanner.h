// A banner the application's own ad code serves in the mediation waterfall. The
// application registers its class with the class registry, its class methods adopting
// ZADCustomEventBanner::ClassMethods; the mediation configuration names the class
// ("class_name"), and only a class registered so is ever made.
#pragma once

#include "ads/adapters/public/ZADCustomEventBannerDelegate.h"
#include "ads/core/public/ZADAdSize.h"

#include <memory>
#include <optional>
#include <string>

class ZADCustomEventRequest;

class ZADCustomEventBanner {
public:
    // The class side: a class whose class methods adopt this makes custom banner events
    // through its plain factory.
    class ClassMethods {
    public:
        virtual ~ClassMethods() = default;
    };

    virtual ~ZADCustomEventBanner() = default;

    // Loads a banner of the size; `parameter` and `label` are the server's for this custom
    // event. The answer goes to the delegate.
    virtual void
    requestBannerAdParameterLabelRequest(ZADAdSize adSize,
                                         const std::optional<std::string>& parameter,
                                         const std::optional<std::string>& label,
                                         const std::shared_ptr<ZADCustomEventRequest>& request) = 0;

    std::shared_ptr<ZADCustomEventBannerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZADCustomEventBannerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<ZADCustomEventBannerDelegate> delegate_;
};
