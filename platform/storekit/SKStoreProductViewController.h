// The store's product page shown inside the app. The product is looked up in the store's
// catalogue (GET "{store}/lookup?id=N" of the store whose base URL the products request
// uses): the sheet shows the record's name, seller, price and icon under a "Done" button.
// The lookup and the icon's download are bounded in time and size; the completion hears
// whether the store has the item. "Done" tells the delegate, which dismisses the sheet; a
// sheet without a delegate dismisses itself, so it can never be left on screen.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/storekit/SKError.h"
#include "platform/storekit/SKStoreProductViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The parameters' keys.
inline constexpr const char* SKStoreProductParameterITunesItemIdentifier = "id";
inline constexpr const char* SKStoreProductParameterAffiliateToken = "at";
inline constexpr const char* SKStoreProductParameterCampaignToken = "ct";

class NSURLResponse;
class NSURLSessionDataTask;
class UIImage;
class UIImageView;
class UILabel;

class SKStoreProductViewController : public UIViewController {
    NS_OBJECT(SKStoreProductViewController)
public:
    using Parameters = std::map<std::string, std::string>;
    using LoadCompletion = std::function<void(bool result, const std::shared_ptr<NSError>& error)>;

    static constexpr const char* kDoneTitle = "Done";
    static constexpr double kLookupTimeout = 15;
    static constexpr size_t kMaximumLookupBytes = 64 * 1024;
    static constexpr size_t kMaximumIconBytes = 1024 * 1024;

    // What the store's record says of the product.
    struct Product {
        std::string identifier;
        std::string name;
        std::string seller;
        std::string price;
        std::string iconURL;
    };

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

    // Looks the product the parameters name up in the store and shows it. The completion
    // (may be empty) hears on the main queue, later, whether the store has it: no item
    // identifier, one that is not a store item's number (a whole number from 1), no store,
    // a failed lookup or an answer without the item are SKErrorStoreProductNotAvailable; an
    // unreadable answer is SKErrorUnknown. A new load replaces one still running, whose
    // completion hears an error.
    void loadProductWithParametersCompletionBlock(Parameters parameters, LoadCompletion completion);
    const Parameters& parameters() const { return parameters_; }
    // The store's record, once found.
    const std::optional<Product>& product() const { return product_; }
    // The product's icon, once downloaded.
    const std::shared_ptr<UIImage>& icon() const { return icon_; }
    // What the sheet shows in words: the product's name, seller and price, or why there is
    // none.
    std::string productDescription() const;

    // What "Done" does.
    void finish();

    void loadView() override;
    void viewDidAppear(bool animated) override;

protected:
    SKStoreProductViewController() = default;

private:
    void lookupFinished(uint64_t load, const std::optional<std::vector<uint8_t>>& data,
                        const std::shared_ptr<NSURLResponse>& response,
                        std::shared_ptr<NSError> error, const LoadCompletion& completion);
    void loadIcon(uint64_t load);
    void endLoad(const std::shared_ptr<NSError>& error, LoadCompletion completion);
    void recordShown();
    void showProduct();

    std::weak_ptr<SKStoreProductViewControllerDelegate> delegate_;
    Parameters parameters_;
    std::optional<Product> product_;
    std::shared_ptr<UIImage> icon_;
    // Why there is no product: the lookup running, or how it failed.
    std::string status_;
    // Counts loads, so that the answer to a replaced one changes nothing.
    uint64_t load_ = 0;
    bool loadEnded_ = false;
    bool appeared_ = false;
    bool recorded_ = false;
    std::shared_ptr<NSURLSessionDataTask> lookupTask_;
    std::shared_ptr<NSURLSessionDataTask> iconTask_;
    std::shared_ptr<UIImageView> iconView_;
    std::shared_ptr<UILabel> nameLabel_;
    std::shared_ptr<UILabel> detailLabel_;
};
