// The store's product page shown inside the app. This machine has no store to load a
// product from, so the sheet is a screen of ours: it shows the product's identifier (and
// the affiliate and campaign tokens it was given) under a "Done" button. "Done" tells the
// delegate, which dismisses the sheet; a sheet without a delegate dismisses itself, so it
// can never be left on screen.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/storekit/SKError.h"
#include "platform/storekit/SKStoreProductViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The parameters' keys.
inline constexpr const char* SKStoreProductParameterITunesItemIdentifier = "id";
inline constexpr const char* SKStoreProductParameterAffiliateToken = "at";
inline constexpr const char* SKStoreProductParameterCampaignToken = "ct";

class UILabel;

class SKStoreProductViewController : public UIViewController {
    NS_OBJECT(SKStoreProductViewController)
public:
    using Parameters = std::map<std::string, std::string>;
    using LoadCompletion = std::function<void(bool result, const std::shared_ptr<NSError>& error)>;

    static constexpr const char* kDoneTitle = "Done";

    static std::shared_ptr<SKStoreProductViewController> init() {
        return make<SKStoreProductViewController>();
    }
    static std::shared_ptr<SKStoreProductViewController> alloc() { return init(); }

    // Held weakly.
    std::shared_ptr<SKStoreProductViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<SKStoreProductViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Shows the product the parameters name. The completion (may be empty) hears on the
    // main queue, later, whether there was one: parameters without an item identifier, or
    // with one that is not a store item's number (a whole number from 1), are an error.
    void loadProductWithParametersCompletionBlock(Parameters parameters, LoadCompletion completion);
    const Parameters& parameters() const { return parameters_; }
    // What the sheet shows of the product, one line per parameter given.
    std::string productDescription() const;

    // What "Done" does.
    void finish();

    void loadView() override;
    void viewDidAppear(bool animated) override;

protected:
    SKStoreProductViewController() = default;

private:
    void showProduct();

    std::weak_ptr<SKStoreProductViewControllerDelegate> delegate_;
    Parameters parameters_;
    std::shared_ptr<UILabel> productLabel_;
};
