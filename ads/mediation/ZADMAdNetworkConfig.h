// One network entry of a mediation configuration: the network's identifier and server
// parameters, its ping templates, and the adapter class chosen from the server's candidate
// names (only a registered class that speaks the current adapter interface). Read-only once
// parsed.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Class;
class NSError;

class ZADMAdNetworkConfig : public NSObject {
    NS_OBJECT(ZADMAdNetworkConfig)
public:
    using Templates = PlistValue::Array;
    // Each ping list and the candidate adapter names keep at most this many elements: every
    // template is one request to a server, every name one class looked up.
    static constexpr size_t kMaximumListEntries = 16;

    // The entry, or null with the error (code 7) when it has no usable "id". An entry
    // without a usable adapter class comes with an error too (code 8) and is still
    // returned: the waterfall counts it as a step without adapter.
    static std::shared_ptr<ZADMAdNetworkConfig>
    initWithDictionaryError(const PlistValue::Dictionary& dictionary,
                            std::shared_ptr<NSError>* error);

    const std::string& networkID() const { return networkID_; }
    const std::optional<PlistValue::Dictionary>& credentials() const { return credentials_; }
    const std::optional<PlistValue::Dictionary>& extras() const { return extras_; }
    const std::optional<PlistValue::Dictionary>& ad() const { return ad_; }
    const std::optional<std::string>& allocationID() const { return allocationID_; }
    const std::optional<Templates>& impressionURLs() const { return impressionURLs_; }
    const std::optional<Templates>& clickURLs() const { return clickURLs_; }
    const std::optional<Templates>& fillURLs() const { return fillURLs_; }
    const std::optional<Templates>& videoStartURLs() const { return videoStartURLs_; }
    const std::optional<Templates>& rewardedUserURLs() const { return rewardedUserURLs_; }
    const std::optional<PlistValue::Dictionary>& nativeExpressAdLoaderOptions() const {
        return nativeExpressAdLoaderOptions_;
    }
    const std::optional<std::string>& nativeExpressHTMLTemplate() const {
        return nativeExpressHTMLTemplate_;
    }
    const std::optional<std::string>& nativeExpressAdBaseURL() const {
        return nativeExpressAdBaseURL_;
    }
    const std::optional<PlistValue::Array>& nativeExpressTemplateIDs() const {
        return nativeExpressTemplateIDs_;
    }
    const std::optional<PlistValue::Dictionary>& nativeExpressAssets() const {
        return nativeExpressAssets_;
    }
    // The candidate names as sent (elements of any kind); only strings name classes.
    const std::optional<PlistValue::Array>& adapterList() const { return adapterList_; }
    // Null when no candidate is usable.
    const Class* adapterClass() const { return adapterClass_; }
    // The credentials' "pubid".
    std::optional<std::string> publisherID() const;

    // When the adapter class is the custom-events adapter, the custom event's class
    // (credentials "class_name") becomes the adapter class if it is an adapter class.
    // False with the error (code 8) when it cannot.
    bool resolveAdNetworkClassForCustomEventWithError(std::shared_ptr<NSError>* error);

    // The names come from the server: each is cut to an excerpt on one line.
    static std::string errorMessageForMissingAdapterClasses(const std::vector<std::string>& names);
    // A server's text (a network's identifier, a class name) as a log or event line shows
    // it: on one line, control characters made spaces, at most kMaximumTextExcerpt bytes.
    static std::string textExcerpt(std::string_view text);
    static constexpr size_t kMaximumTextExcerpt = 64;
    static void setErrorWithErrorCodeErrorMessage(std::shared_ptr<NSError>* error, long code,
                                                  const std::string& message);
    // The list under the key, when it is one, cut to kMaximumListEntries; a cut is logged
    // once, naming the key and how many went.
    static std::optional<PlistValue::Array>
    cappedListForKey(const PlistValue::Dictionary& dictionary, const char* key);

    // "networkID:... adapter:... data:..."
    std::string description() const override;

private:
    ZADMAdNetworkConfig() = default;
    // The first usable class of the candidates; the old-interface and missing-adapter
    // errors.
    void resolveAdapterClassWithError(std::shared_ptr<NSError>* error);
    std::vector<std::string> adapterNames() const;

    std::string networkID_;
    std::optional<PlistValue::Dictionary> credentials_;
    std::optional<PlistValue::Dictionary> extras_;
    std::optional<PlistValue::Dictionary> ad_;
    std::optional<std::string> allocationID_;
    std::optional<Templates> impressionURLs_;
    std::optional<Templates> clickURLs_;
    std::optional<Templates> fillURLs_;
    std::optional<Templates> videoStartURLs_;
    std::optional<Templates> rewardedUserURLs_;
    std::optional<PlistValue::Dictionary> nativeExpressAdLoaderOptions_;
    std::optional<std::string> nativeExpressHTMLTemplate_;
    std::optional<std::string> nativeExpressAdBaseURL_;
    std::optional<PlistValue::Array> nativeExpressTemplateIDs_;
    std::optional<PlistValue::Dictionary> nativeExpressAssets_;
    std::optional<PlistValue::Array> adapterList_;
    const Class* adapterClass_ = nullptr;
};
