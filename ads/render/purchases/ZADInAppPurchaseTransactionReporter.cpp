/*
 * Reports each purchased payment-queue transaction as a conversion ping. enableReporting adds the
 * singleton as a payment-queue observer; disableReporting removes it and marks it disabled for
 * good; shouldBeEnabled says whether enabling is allowed at all. paymentQueueUpdatedTransactions
 * gathers the purchased transactions' values and asks the product cache for any product it lacks.
 * When that answer arrives, or at once if nothing is missing, it calls reportTransactionsFromArray
 * on the main queue. That method fills in price and currency on a global queue, expands the
 * template per transaction and pings it.
 */
#include "ads/render/purchases/ZADInAppPurchaseTransactionReporter.h"

#include "ads/base/public/ZADAdServer.h"
#include "ads/render/ZADRenderResetStage.h"
#include "ads/render/public/ZADInAppPurchase.h"
#include "ads/render/purchases/ZADInAppPurchaseProductCache.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADPinger.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/storekit/SKPayment.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/storekit/SKPaymentTransaction.h"
#include "platform/storekit/SKProduct.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <set>
#include <sstream>

namespace {

ResettableSingleton<ZADInAppPurchaseTransactionReporter>& sharedReporter() {
    static ResettableSingleton<ZADInAppPurchaseTransactionReporter> reporter;
    return reporter;
}

std::vector<std::string> equivalentClassNames() {
    // The setting is read afresh on every call, so a changed setting takes effect at the next
    // check.
    const PlistValue setting = NSUserDefaults::standardUserDefaults()->objectForKey(
        ZADInAppPurchaseTransactionReporter::kEquivalentClassesKey);
    std::vector<std::string> names;
    if (const auto* list = setting.array()) {
        for (const auto& name : *list) {
            // Entries of a list that are not text are skipped.
            if (name.string()) {
                names.push_back(*name.string());
            }
        }
    } else if (const auto* text = setting.string()) {
        // The server delivers the list as text: names separated by commas.
        std::istringstream stream(*text);
        // Each piece is trimmed of spaces and tabs, and empty pieces are dropped. For example, "
        // a, ,b " gives "a" and "b", and an all-blank piece is erased whole because
        // find_first_not_of returns npos.
        for (std::string name; std::getline(stream, name, ',');) {
            name.erase(0, name.find_first_not_of(" \t"));
            name.erase(name.find_last_not_of(" \t") + 1);
            if (!name.empty()) {
                names.push_back(name);
            }
        }
    } else {
        // Only a missing setting, or one that is neither list nor text, gives the default name. An
        // empty list or empty text gives no names, so no class blocks reporting.
        names.push_back("ZMRMeasurement");
    }
    return names;
}

PlistValue::Dictionary transactionValues(const SKPaymentTransaction& transaction) {
    const auto& payment = *transaction.payment();
    // A missing date counts as 0 and is reported as "missing", as is a date exactly at the epoch.
    const double since1970 =
        transaction.transactionDate() ? transaction.transactionDate()->timeIntervalSince1970() : 0;
    char timestamp[64];
    // %f gives six decimals: 1700000000.5 becomes "1700000000.500000".
    std::snprintf(timestamp, sizeof timestamp, "%f", since1970);
    // The keys match the template's @sku@, @transactionid@, @quantity@ and @timestamp@ keywords.
    return {{"sku", PlistValue(payment.productIdentifier())},
            {"transactionid", PlistValue(transaction.transactionIdentifier().value_or("missing"))},
            {"quantity", PlistValue(std::to_string(payment.quantity()))},
            {"timestamp", PlistValue(since1970 == 0.0 ? std::string("missing") : timestamp)}};
}

} // namespace

std::shared_ptr<ZADInAppPurchaseTransactionReporter>
ZADInAppPurchaseTransactionReporter::sharedInstance() {
    return sharedReporter().instance([] { return make<ZADInAppPurchaseTransactionReporter>(); });
}

void ZADInAppPurchaseTransactionReporter::resetForTesting() {
    sharedReporter().reset();
}

namespace {
const ProcessResets::Registration kZADInAppPurchaseTransactionReporterReset(
    kZADRenderResetStage, &ZADInAppPurchaseTransactionReporter::resetForTesting);
} // namespace

ZADInAppPurchaseTransactionReporter::~ZADInAppPurchaseTransactionReporter() {
    // The queue holds its observers weakly: nothing is left to remove.
    reportingEnabled_ = false;
}

// Returns false for good after any disableReporting. Otherwise it returns false as soon as any
// listed class name is registered in the process.
bool ZADInAppPurchaseTransactionReporter::shouldBeEnabled() const {
    if (wasDisabled_) {
        return false;
    }
    auto& registry = ClassRegistry::shared();
    for (const auto& name : equivalentClassNames()) {
        if (registry.classNamed(name)) {
            return false;
        }
    }
    return true;
}

void ZADInAppPurchaseTransactionReporter::enableReporting() {
    // Keeps the observer from being added twice.
    if (reportingEnabled_) {
        return;
    }
    // wasDisabled_ is not checked here, only in shouldBeEnabled.
    SKPaymentQueue::defaultQueue()->addTransactionObserver(
        self<ZADInAppPurchaseTransactionReporter>());
    reportingEnabled_ = true;
}

void ZADInAppPurchaseTransactionReporter::disableReporting() {
    // This is set before the early return, so disabling a reporter that was never enabled still
    // keeps shouldBeEnabled false from then on.
    wasDisabled_ = true;
    if (!reportingEnabled_) {
        return;
    }
    SKPaymentQueue::defaultQueue()->removeTransactionObserver(
        self<ZADInAppPurchaseTransactionReporter>());
    reportingEnabled_ = false;
}

void ZADInAppPurchaseTransactionReporter::paymentQueueUpdatedTransactions(
    SKPaymentQueue&, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) {
    std::vector<PlistValue::Dictionary> purchased;
    std::set<std::string> uncached;
    auto cache = ZADInAppPurchaseProductCache::sharedInstance();
    for (const auto& transaction : transactions) {
        // Transactions in any other state are skipped, neither reported nor asked about.
        if (transaction->transactionState() != SKPaymentTransactionState::Purchased) {
            continue;
        }
        purchased.push_back(transactionValues(*transaction));
        const auto& sku = transaction->payment()->productIdentifier();
        // An empty sku is never asked about, and a cached one needs no request. The set collapses
        // repeated skus into one question.
        if (!sku.empty() && !cache->cachedProductForProductID(sku)) {
            uncached.insert(sku);
        }
    }
    // With nothing purchased, there is neither a report nor a store request.
    if (purchased.empty()) {
        return;
    }
    // The weak reference lets a reset or released reporter skip the report, instead of being kept
    // alive by a pending store request.
    auto report = [weak = weakSelf<ZADInAppPurchaseTransactionReporter>(),
                   purchased = std::move(purchased)] {
        if (auto self = weak.lock()) {
            self->reportTransactionsFromArray(purchased);
        }
    };
    if (uncached.empty()) {
        // Every product is already known, so the report is queued on the main queue without asking
        // the store.
        dispatch_async(dispatch_get_main_queue(), std::move(report));
        return;
    }
    // Whatever the store answers, the transactions are reported.
    cache->requestProductsWithProductIdentifiersQueueCompletionHandler(
        std::move(uncached), DispatchQueue::mainQueue(),
        [report = std::move(report)](const auto&, const auto&, const auto&) { report(); });
}

void ZADInAppPurchaseTransactionReporter::reportTransactionsFromArray(
    std::vector<PlistValue::Dictionary> transactions) {
    // The application parameters plus iapsource "auto" form the shared values. Each transaction's
    // own values override them in expandedReportURLString.
    PlistValue::Dictionary shared = ZADApplication::sharedInstance()->parameters();
    shared["iapsource"] = PlistValue("auto");
    auto defaults = NSUserDefaults::standardUserDefaults();
    // An empty template setting falls back to the ad server's conversion path with kDefaultQuery.
    std::string format = defaults->stringForKey(kReportFormatKey);
    if (format.empty()) {
        format = ZADAdServer::URLForPath(std::string("/zadpage/conversion/?") + kDefaultQuery);
    }
    const PlistValue suffixSetting = defaults->objectForKey(kRetrySuffixKey);
    // Only a text setting replaces the default suffix. An empty text gives an empty suffix, making
    // the retry URL equal to the first one.
    const std::string suffix = suffixSetting.string() ? *suffixSetting.string() : "&retry=1";
    // The per-transaction work runs on a global queue, and each cache lookup there waits on the
    // cache's serial queue.
    DispatchQueue::globalQueue(DISPATCH_QUEUE_PRIORITY_DEFAULT)
        ->async(
            [transactions = std::move(transactions), shared = std::move(shared), format, suffix] {
                auto cache = ZADInAppPurchaseProductCache::sharedInstance();
                auto pinger = ZADPinger::sharedInstance();
                // Each transaction's values are copied, because the captured list cannot be
                // changed inside this lambda.
                for (auto values : transactions) {
                    if (const auto* sku = values["sku"].string()) {
                        if (auto product = cache->cachedProductForProductID(*sku)) {
                            // A cached product without a price reports "missing". A product absent
                            // from the cache adds neither price nor currency code.
                            values["price"] =
                                PlistValue(product->price() ? formattedPrice(*product->price())
                                                            : std::string("missing"));
                            if (auto currency = product->currencyCode()) {
                                values["currencycode"] = PlistValue(*currency);
                            }
                        }
                    }
                    const std::string expanded = expandedReportURLString(format, shared, values);
                    // Each transaction gets its own ping in the retry group. The retry URL is the
                    // expanded URL with the suffix appended, for example "...&sku=x" plus
                    // "&retry=1".
                    pinger->pingWithRetryGroupKeyURLRetryURLString(
                        kRetryGroup, NSURL::URLWithString(expanded), expanded + suffix);
                }
            });
}

std::string ZADInAppPurchaseTransactionReporter::expandedReportURLString(
    const std::string& format, const PlistValue::Dictionary& shared,
    const PlistValue::Dictionary& transaction) {
    // On equal keys the transaction's value replaces the shared one.
    PlistValue::Dictionary merged = shared;
    for (const auto& [key, value] : transaction) {
        merged[key] = value;
    }
    return ZADInAppPurchase::expandedURLStringWithEscapedValues(format, merged);
}

std::string ZADInAppPurchaseTransactionReporter::formattedPrice(double price) {
    UErrorCode status = U_ZERO_ERROR;
    // The pattern allows up to six fraction digits and drops trailing zeros; the negative
    // subpattern only adds a minus sign. en_US symbols make the decimal separator a dot.
    icu::DecimalFormat format(icu::UnicodeString("#.######;-#.######"),
                              icu::DecimalFormatSymbols(icu::Locale("en_US"), status), status);
    if (U_FAILURE(status)) {
        // If ICU cannot build the formatter, std::to_string gives six fixed decimals instead, so
        // 0.99 becomes "0.990000".
        return std::to_string(price);
    }
    // Floor rounding cuts extra digits toward negative infinity: 1.2345678 gives "1.234567", while
    // -1.2345678 gives "-1.234568".
    format.setRoundingMode(icu::DecimalFormat::kRoundFloor);
    // With grouping off, 1234.5 gives "1234.5" rather than "1,234.5".
    format.setGroupingUsed(false);
    icu::UnicodeString formatted;
    format.format(price, formatted);
    std::string text;
    formatted.toUTF8String(text);
    return text;
}
