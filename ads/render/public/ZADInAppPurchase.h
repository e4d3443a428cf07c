// A purchase an ad offers: a product of the application's store catalogue, a quantity
// (1 to 10; anything else is kept as 0) and the ad's report URL templates. Whoever
// handles it (the application, or the engine's default purchase flow) reports how it
// ended; the report pings every template with the outcome.
//
// Templates are expanded with "@"-quoted keywords ("@sku@", "@status@" ...): each value
// is escaped as a URL parameter, so a value cannot add parameters or change the URL's
// shape; keywords without a value are removed. Only http and https URLs are pinged: a
// page must not make the engine fetch files or other schemes. A success also takes down
// the ad's full-screen screen. Main thread.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZADViewController;

class ZADInAppPurchase : public NSObject {
    NS_OBJECT(ZADInAppPurchase)
public:
    enum Status : long { Error = 0, Success = 1, Cancel = 2, InvalidProduct = 3 };
    static constexpr long kMaximumQuantity = 10;
    // A page's report list beyond this many templates is cut.
    static constexpr size_t kMaximumReportURLs = 16;

    static bool quantityIsValid(long quantity) {
        return quantity >= 1 && quantity <= kMaximumQuantity;
    }
    static std::string stringForStatus(long status);
    // Each keyword of the dictionary becomes its value escaped as a URL parameter; other
    // keywords are removed.
    static std::string expandedURLStringWithEscapedValues(std::string format,
                                                          const PlistValue::Dictionary& values);

    // Quantity 1; the ad's screen held weakly (null when the ad was not shown in one).
    static std::shared_ptr<ZADInAppPurchase>
    initWithViewController(const std::shared_ptr<ZADViewController>& viewController);

    const std::string& productID() const { return productID_; }
    void setProductID(std::string productID) { productID_ = std::move(productID); }
    long quantity() const { return quantity_; }
    void setQuantity(long quantity) { quantity_ = quantityIsValid(quantity) ? quantity : 0; }
    const std::vector<std::string>& reportingURLStringFormats() const { return formats_; }
    void setReportingURLStringFormats(std::vector<std::string> formats);
    long purchaseStatus() const { return purchaseStatus_; }
    // Whether its handler has reported how it ended (a paid one: once the application has
    // finished it).
    bool hasEnded() const { return ended_; }
    std::shared_ptr<ZADViewController> adViewController() const { return adViewController_.lock(); }

    // The expansion of one template for the current status.
    std::string expandedURLStringForURLStringFormat(const std::string& format) const;
    void reportPurchaseStatus(long status);
    // The store took the user's payment: the confirmation sheet is gone, and the purchase
    // ends when the application has delivered the product and finished it.
    void reportPaid();
    // The engine's own watcher of the purchase (the opener that made it), told once, as soon
    // as the user is done with it: when it is paid or reports how it ended, whichever comes
    // first, or when its handler lets it go without either.
    void setEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }

    std::string description() const override;
    ~ZADInAppPurchase() override;

private:
    explicit ZADInAppPurchase(std::weak_ptr<ZADViewController> viewController)
        : adViewController_(std::move(viewController)) {}
    void tellEndHandler();

    std::string productID_;
    long quantity_ = 1;
    std::vector<std::string> formats_;
    long purchaseStatus_ = Error;
    bool ended_ = false;
    std::weak_ptr<ZADViewController> adViewController_;
    std::function<void()> endHandler_;
};
