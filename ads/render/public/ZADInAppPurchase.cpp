/*
 * Holds the state of one purchase an ad offers, and turns a reported outcome into pings.
 * reportPurchaseStatus stores the status, marks the purchase ended and tells the end handler. It
 * then expands each report template with expandedURLStringForURLStringFormat and hands the http
 * and https results to the shared click tracker. tellEndHandler runs the end handler at most once,
 * from whichever of reportPaid, reportPurchaseStatus or the destructor comes first.
 */
#include "ads/render/public/ZADInAppPurchase.h"

#include "ads/base/NSMutableString+ZADReplaceContentAdditions.h"
#include "ads/base/NSString+ZADURLEncoding.h"
#include "ads/base/ZADRequest+ZADRequestVersionInfo.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/render/screens/ZADViewController.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADDevice.h"
#include "ads/signals/ZADSession.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

#include <cstdio>
#include <utility>

// An unknown code such as 7 or -1 reads as "error", the same as Error (0).
std::string ZADInAppPurchase::stringForStatus(long status) {
    switch (status) {
    case Success:
        return "success";
    case Cancel:
        return "cancel";
    case InvalidProduct:
        return "invalid product";
    default:
        return "error";
    }
}

std::string
ZADInAppPurchase::expandedURLStringWithEscapedValues(std::string format,
                                                     const PlistValue::Dictionary& values) {
    PlistValue::Dictionary escaped;
    for (const auto& [key, value] : values) {
        // A value that is not text, such as the quantity or the timestamp, is escaped in its
        // description form.
        const std::string text = value.string() ? *value.string() : value.description();
        escaped[key] = PlistValue(ZADURLEncoding::zad_stringByEscapingAsURLParameter(text));
    }
    // Substitutes in place on the by-value copy of the format, which is then returned.
    ZADReplaceContentAdditions::zad_substituteAtQuotedKeywordsWithExpansionDictionary(format,
                                                                                      escaped);
    return format;
}

std::shared_ptr<ZADInAppPurchase>
ZADInAppPurchase::initWithViewController(const std::shared_ptr<ZADViewController>& viewController) {
    return make<ZADInAppPurchase>(viewController);
}

void ZADInAppPurchase::setReportingURLStringFormats(std::vector<std::string> formats) {
    // Keeps the first 16 templates in their order. For example, 20 templates become their first
    // 16.
    if (formats.size() > kMaximumReportURLs) {
        formats.resize(kMaximumReportURLs);
    }
    formats_ = std::move(formats);
}

std::string ZADInAppPurchase::expandedURLStringForURLStringFormat(const std::string& format) const {
    auto application = ZADApplication::sharedInstance();
    // "status" is the number (1 for Success), not the text from stringForStatus. "timestamp" is in
    // milliseconds since the first ad request.
    PlistValue::Dictionary values{
        {"quantity", PlistValue(quantity_)},
        {"status", PlistValue(purchaseStatus_)},
        {"appversion", PlistValue(application->version())},
        {"osversion", PlistValue(ZADDevice::sharedInstance()->systemVersion())},
        {"sdkversion", PlistValue(ZADRequestVersionInfo::sdkVersion())},
        {"timestamp", PlistValue(application->timeSinceFirstAdRequestInMilliseconds())}};
    // An optional value that is absent is left out of the dictionary, so its keyword is removed
    // from the template.
    if (!productID_.empty()) {
        values["sku"] = PlistValue(productID_);
    }
    if (const auto& session = application->currentSession()) {
        values["sessionid"] = PlistValue(session->uniqueID());
    }
    if (const auto& bundle = application->mainBundleIdentifier()) {
        values["appid"] = PlistValue(*bundle);
    }
    return expandedURLStringWithEscapedValues(format, values);
}

void ZADInAppPurchase::reportPurchaseStatus(long status) {
    // Only a success takes the screen down. A cancel, an error or an invalid product leaves the
    // ad's screen up.
    if (status == Success) {
        if (auto viewController = adViewController()) {
            ZADRunOnMainThread(
                [viewController] { viewController->relinquishScreenWithCompletion(nullptr); });
        }
    }
    // The status is stored before the templates are expanded, because expansion reads
    // purchaseStatus_ for "@status@".
    purchaseStatus_ = status;
    ended_ = true;
    tellEndHandler();
    std::vector<ZADClickTrackerCollection::URLOrText> URLs;
    for (const auto& format : formats_) {
        const std::string expanded = expandedURLStringForURLStringFormat(format);
        // An empty expansion, or one that does not parse as a URL, is skipped.
        auto URL = expanded.empty() ? nullptr : NSURL::URLWithString(expanded);
        if (!URL) {
            continue;
        }
        // The scheme is compared in lower case, so "HTTPS" passes, while "file" or "javascript" is
        // dropped.
        const std::string scheme = NSString::lowercaseString(URL->scheme());
        if (scheme == "http" || scheme == "https") {
            URLs.emplace_back(URL);
        }
    }
    if (!URLs.empty()) {
        // The click tracker is called only when at least one URL is left, with caching turned off.
        ZADClickTrackerCollection::sharedInstance()->trackURLsCacheEnabled(URLs, false);
    }
}

ZADInAppPurchase::~ZADInAppPurchase() {
    // Let go without an outcome (an application's handler that does not keep it): the user
    // is done with it all the same. The handler is the engine's own and only marks the ad.
    tellEndHandler();
}

void ZADInAppPurchase::reportPaid() {
    tellEndHandler();
}

void ZADInAppPurchase::tellEndHandler() {
    // The handler is cleared before it is called, so a report or release it causes cannot run it a
    // second time.
    if (auto handler = std::exchange(endHandler_, nullptr)) {
        handler();
    }
}

std::string ZADInAppPurchase::description() const {
    char address[32];
    // "%p" is written into 32 bytes, and snprintf cuts anything longer rather than writing past
    // the buffer.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">(\n  productID: " + productID_ +
           ",\n  quantity: " + std::to_string(quantity_) + ")";
}
