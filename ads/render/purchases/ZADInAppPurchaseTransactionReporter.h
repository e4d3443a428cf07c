// Conversion reports: one ping per purchased transaction of the payment queue (whether an
// ad led to it or not) to the conversion template, with the product's price and currency
// when the product is known (asked from the store when not yet cached). Pings go through
// the pinger's retry group "/zivido/ads/auto-iap", so a failed one is retried later.
//
// Settings: "/zivido/ads/iap_equivalent_classes" (class names, as a list or a
// comma-separated text: any of them registered in the process keeps reporting off;
// default "ZMRMeasurement"), "/zivido/ads/iap_report_format" (the template) and
// "/zivido/ads/iap_retry_suffix" (default "&retry=1"). Values are escaped as URL
// parameters; keywords without a value are removed. Once disabled, never enabled again.
// Payment-queue callbacks on the main thread; URLs built and pinged on a global queue.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"
#include "platform/storekit/SKPaymentTransactionObserver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZADInAppPurchaseTransactionReporter : public NSObject, public SKPaymentTransactionObserver {
    NS_OBJECT(ZADInAppPurchaseTransactionReporter)
public:
    static constexpr const char* kEquivalentClassesKey = "/zivido/ads/iap_equivalent_classes";
    static constexpr const char* kReportFormatKey = "/zivido/ads/iap_report_format";
    static constexpr const char* kRetrySuffixKey = "/zivido/ads/iap_retry_suffix";
    static constexpr const char* kRetryGroup = "/zivido/ads/auto-iap";
    static constexpr const char* kDefaultQuery =
        "appversion=@appversion@&bundleid=@bundleid@&currency_code=@currencycode@&"
        "iap_source=@iapsource@&lat=@lat@&osversion=@osversion@&price=@price@&"
        "quantity=@quantity@&rdid=@rdid@&sdkversion=@sdkversion@&sku=@sku@&"
        "timestamp=@timestamp@&transaction_id=@transactionid@";

    static std::shared_ptr<ZADInAppPurchaseTransactionReporter> sharedInstance();
    static void resetForTesting();
    ~ZADInAppPurchaseTransactionReporter() override;

    bool shouldBeEnabled() const;
    void enableReporting();
    void disableReporting();
    bool reportingEnabled() const { return reportingEnabled_; }
    bool wasDisabled() const { return wasDisabled_; }

    void paymentQueueUpdatedTransactions(
        SKPaymentQueue& queue,
        const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) override;

    // "0.99", "1.234567" (cut, toward negative infinity, to six decimals), "5" for a whole
    // price: en_US digits, no grouping, no currency sign.
    static std::string formattedPrice(double price);
    // The conversion URL text of one transaction's values over the shared ones.
    static std::string expandedReportURLString(const std::string& format,
                                               const PlistValue::Dictionary& shared,
                                               const PlistValue::Dictionary& transaction);

private:
    ZADInAppPurchaseTransactionReporter() = default;
    void reportTransactionsFromArray(std::vector<PlistValue::Dictionary> transactions);

    bool reportingEnabled_ = false;
    bool wasDisabled_ = false;
};
