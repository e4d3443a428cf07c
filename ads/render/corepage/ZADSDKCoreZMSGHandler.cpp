/*
 * Handles the zmsg actions the core page sends, looked up by name in a fixed table. Most actions
 * only forward their parameters, or a decoded ad, to the delegate on the main queue. The fetch
 * action reads a JSON relay, builds an HTTP request and starts an ad fetcher registered under the
 * relay's id in a map kept on a private serial queue. The fetcher's callbacks find that id by the
 * fetcher's address, send the page a reply and drop the entry. Every reply becomes a
 * fetchHttpRequestCompleted command queued on the core page web view, which runs it once the page
 * has loaded.
 */
#include "ads/render/corepage/ZADSDKCoreZMSGHandler.h"

#include "ads/base/NSDictionary+ZADJSONAdditions.h"
#include "ads/base/NSDictionary+ZADObjectValidation.h"
#include "ads/base/NSString+ZADJSONAdditions.h"
#include "ads/core/ZADAd.h"
#include "ads/core/ZADAdFetcher.h"
#include "ads/core/ZADSDKCoreZMSGHandlerDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/corepage/ZADSDKCoreWebView.h"
#include "ads/signals/NSURLRequest+ZADNSURLRequestUtilities.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/WeakAction.h"

using Kind = ZADObjectValidation::Class;
using ZADObjectValidation::zad_objectForKeyIfIsKindOfClass;

namespace {

constexpr const char* kHandlerQueueLabel = "com.zivido.vazer.sdk-core-zmsghandler";

// A missing request_id yields an empty string, which is passed on as is.
std::string requestIDOf(const ZADZMSGHandler::Parameters& parameters) {
    auto found = parameters.find("request_id");
    return found == parameters.end() ? std::string() : found->second;
}

// A missing key and a value of another kind both read as empty.
std::string textOf(const PlistValue::Dictionary& dictionary, const char* key) {
    const auto* value = zad_objectForKeyIfIsKindOfClass(dictionary, key, Kind::String);
    return value ? *value->string() : std::string();
}

} // namespace

ZADSDKCoreZMSGHandler::ZADSDKCoreZMSGHandler()
    : lockQueue_(dispatch_queue_create(kHandlerQueueLabel, DISPATCH_QUEUE_SERIAL)) {}

const ZADZMSGHandler::ActionTable& ZADSDKCoreZMSGHandler::actionBlockDictionary() const {
    // The table is built once and shared by every handler. Its entries name member functions
    // rather than instances, so each call runs on the handler that received the message.
    static const ActionTable table = {
        {"loadAdURL", action(&ZADSDKCoreZMSGHandler::adViewDidReceiveloadAdURLAction)},
        {"loadAd", action(&ZADSDKCoreZMSGHandler::adViewDidReceiveLoadAdAction)},
        {"invalidRequest", action(&ZADSDKCoreZMSGHandler::adViewDidReceiveInvalidAdRequestAction)},
        {"loadSdkConstants",
         action(&ZADSDKCoreZMSGHandler::adViewDidReceiveloadSDKConstantsAction)},
        {"fetchHttpRequest", action(&ZADSDKCoreZMSGHandler::adViewDidReceiveFetchAdAction)},
        {"requestReload",
         action(&ZADSDKCoreZMSGHandler::adViewDidReceiveSDKCoreReloadRequestWithParameters)},
    };
    return table;
}

void ZADSDKCoreZMSGHandler::tellDelegate(std::function<void(ZADSDKCoreZMSGHandlerDelegate&)> call) {
    // The delegate is read on the main queue when the block runs, not when the message arrives; if
    // none is set at that point, the call is dropped.
    dispatch_async(dispatch_get_main_queue(),
                   weakCall(weakSelf<ZADSDKCoreZMSGHandler>(),
                            [call = std::move(call)](ZADSDKCoreZMSGHandler& self) {
                                if (auto delegate = self.delegate()) {
                                    call(*delegate);
                                }
                            }));
}

void ZADSDKCoreZMSGHandler::adViewDidReceiveloadAdURLAction(const std::shared_ptr<ZADAdView>&,
                                                            const Parameters& parameters) {
    // The parameters are copied into the block because the caller's map may be gone before the
    // main queue runs it.
    tellDelegate([parameters](ZADSDKCoreZMSGHandlerDelegate& delegate) {
        delegate.sdkCoreZMSGHandlerLoadAdURLWithRequestIDParameters(requestIDOf(parameters),
                                                                    parameters);
    });
}

void ZADSDKCoreZMSGHandler::adViewDidReceiveLoadAdAction(const std::shared_ptr<ZADAdView>&,
                                                         const Parameters& parameters) {
    auto fetchedAd = parameters.find("fetched_ad");
    std::string text = fetchedAd == parameters.end() ? std::string() : fetchedAd->second;
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(text);
    // A decoding error and valid JSON that is not an object both drop the message: neither the
    // delegate nor the page hears of it, and the log line is rate-limited.
    if (decoded.hasError() || !decoded.value().dictionary()) {
        if (logLimiter().admit()) {
            NSLog("ZADSDKCoreZMSGHandler: dropped a loadAd message whose ad is not a JSON "
                  "object");
        }
        return;
    }
    // Only the decoded object goes to the delegate, not the raw parameters.
    tellDelegate([requestID = requestIDOf(parameters),
                  ad = *decoded.value().dictionary()](ZADSDKCoreZMSGHandlerDelegate& delegate) {
        delegate.sdkCoreZMSGHandlerLoadAdWithRequestIDParameters(requestID, ad);
    });
}

void ZADSDKCoreZMSGHandler::adViewDidReceiveInvalidAdRequestAction(
    const std::shared_ptr<ZADAdView>&, const Parameters& parameters) {
    tellDelegate([parameters](ZADSDKCoreZMSGHandlerDelegate& delegate) {
        delegate.sdkCoreZMSGHandlerDidReceiveInvalidAdWithRequestIDParameters(
            requestIDOf(parameters), parameters);
    });
}

void ZADSDKCoreZMSGHandler::adViewDidReceiveloadSDKConstantsAction(
    const std::shared_ptr<ZADAdView>&, const Parameters& parameters) {
    tellDelegate([parameters](ZADSDKCoreZMSGHandlerDelegate& delegate) {
        delegate.sdkCoreZMSGHandlerDidLoadSDKConstants(parameters);
    });
}

void ZADSDKCoreZMSGHandler::adViewDidReceiveSDKCoreReloadRequestWithParameters(
    const std::shared_ptr<ZADAdView>&, const Parameters&) {
    // The parameters are ignored; the delegate only learns that the page asked to be reloaded.
    tellDelegate([](ZADSDKCoreZMSGHandlerDelegate& delegate) {
        delegate.sdkCoreZMSGHandlerDidReceiveSDKCoreUpdateNotification();
    });
}

void ZADSDKCoreZMSGHandler::adViewDidReceiveFetchAdAction(const std::shared_ptr<ZADAdView>&,
                                                          const Parameters& parameters) {
    auto found = parameters.find("http_request");
    auto decoded = ZADJSONAdditions::zad_decodedJSONObject(
        found == parameters.end() ? std::string() : found->second);
    // Undecodable JSON gets a failure reply with no fetch id, so its http_request_id reads empty.
    if (decoded.hasError()) {
        failedToFetchAdForRequestIDWithErrorResponseCode(nullptr, std::nullopt, decoded.error(), 0);
        return;
    }
    // JSON that is not an object describes no request: no id, no URL.
    const PlistValue::Dictionary relay =
        decoded.value().dictionary() ? *decoded.value().dictionary() : PlistValue::Dictionary{};
    const std::string fetchID = textOf(relay, "http_request_id");
    // A second relay for an id that is still fetching is dropped with no reply of its own. The
    // registration, although queued asynchronously, runs before this synchronous check. Example:
    // with two relays for id "7" in a row, the second returns here.
    if (isFetchInProgressForFetchRequestID(fetchID)) {
        return;
    }
    const std::string urlText = textOf(relay, "url");
    auto url = urlText.empty() ? nullptr : NSURL::URLWithString(urlText);
    // An empty or unparsable url gets a failure reply that carries the relay's id.
    if (!url) {
        failedToFetchAdForRequestIDWithErrorResponseCode(
            nullptr, fetchID,
            ZADRequestError::errorWithCodeCustomMessage(
                ZADRequestError::InternalError,
                NSString::stringWithFormat("Invalid URL (%@) requested for fetching", urlText)),
            0);
        return;
    }
    NSHTTPHeaderFields headers;
    // Only array entries that are dictionaries holding both key and value become headers; all
    // others are skipped.
    if (const auto* entries = zad_objectForKeyIfIsKindOfClass(relay, "headers", Kind::Array)) {
        for (const auto& entry : *entries->array()) {
            const auto* header = entry.dictionary();
            if (header && header->contains("key") && header->contains("value")) {
                headers[header->at("key").stringValue()] = header->at("value").stringValue();
            }
        }
    }
    std::optional<std::vector<uint8_t>> body;
    // The body holds the string's bytes as sent; without a post_body string, the request has no
    // body.
    if (const auto* postBody = zad_objectForKeyIfIsKindOfClass(relay, "post_body", Kind::String)) {
        body.emplace(postBody->string()->begin(), postBody->string()->end());
    }
    std::optional<std::string> contentType;
    if (const auto* type = zad_objectForKeyIfIsKindOfClass(relay, "content_type", Kind::String)) {
        contentType = *type->string();
    }

    // The fetcher is registered before it starts, so any callback, even an early one, finds its id
    // through the serial queue.
    auto fetcher = ZADAdFetcher::init();
    setAdFetcherForFetchRequestID(fetcher, fetchID);
    auto request =
        ZADNSURLRequestUtilities::zad_requestForURLDataHeadersType(url, body, headers, contentType);
    std::shared_ptr<NSError> startError;
    // This handler becomes the fetcher's delegate, which leads back to adFetcherDidFetchAd or
    // adFetcherDidFailToFetchAdWithErrorResponseCode.
    if (!fetcher->fetchRequestURLDelegateError(request, self<ZADSDKCoreZMSGHandler>(),
                                               &startError)) {
        // The fetcher stays registered: its id stays busy, as a relay that never answers.
        auto requestError = std::dynamic_pointer_cast<ZADRequestError>(startError);
        // A ZADRequestError is unwrapped to its inner error, so the reply's reason comes from that
        // error.
        failedToFetchAdForRequestIDWithErrorResponseCode(
            nullptr, fetchID, requestError ? requestError->error() : startError, 0);
    }
}

void ZADSDKCoreZMSGHandler::adFetcherDidFetchAd(ZADAdFetcher& fetcher,
                                                const std::shared_ptr<ZADAd>& ad) {
    // An unregistered fetcher yields no id: the reply still goes out with an empty id, and nothing
    // is removed.
    auto fetchID = fetchRequestIDForAdFetcher(fetcher);
    // Success always reports 200 here, whatever the fetcher saw.
    fetchedAdForFetchRequestIDResponseCode(ad, fetchID.value_or(""), 200);
    if (fetchID) {
        removeAdFetcherForFetchRequestID(*fetchID);
    }
}

void ZADSDKCoreZMSGHandler::adFetcherDidFailToFetchAdWithErrorResponseCode(
    ZADAdFetcher& fetcher, const std::shared_ptr<ZADAd>& ad, const std::shared_ptr<NSError>& error,
    long responseCode) {
    auto fetchID = fetchRequestIDForAdFetcher(fetcher);
    // The fetcher's own ad and response code are passed through to the page.
    failedToFetchAdForRequestIDWithErrorResponseCode(ad, fetchID, error, responseCode);
    if (fetchID) {
        removeAdFetcherForFetchRequestID(*fetchID);
    }
}

void ZADSDKCoreZMSGHandler::fetchedAdForFetchRequestIDResponseCode(
    const std::shared_ptr<ZADAd>& ad, const std::string& fetchRequestID, long responseCode) {
    reply(true, ad, fetchRequestID, nullptr, responseCode);
}

void ZADSDKCoreZMSGHandler::failedToFetchAdForRequestIDWithErrorResponseCode(
    const std::shared_ptr<ZADAd>& ad, const std::optional<std::string>& fetchRequestID,
    const std::shared_ptr<NSError>& error, long responseCode) {
    reply(false, ad, fetchRequestID, error, responseCode);
}

// Example: a failed fetch with no ad and id "7" gives success "false", a reason, and a response
// with the code, an empty body, http_request_id "7" and an empty headers array.
void ZADSDKCoreZMSGHandler::reply(bool success, const std::shared_ptr<ZADAd>& ad,
                                  const std::optional<std::string>& fetchRequestID,
                                  const std::shared_ptr<NSError>& error, long responseCode) {
    PlistValue::Array headers;
    if (ad) {
        for (const auto& [name, value] : ad->responseHeaders()) {
            headers.push_back(PlistValue::Dictionary{{"key", name}, {"value", value}});
        }
    }
    PlistValue::Dictionary response{
        {"response_code", responseCode},
        {"body", ad ? ad->adHTML() : std::string()},
        {"http_request_id", fetchRequestID.value_or("")},
        {"headers", std::move(headers)},
    };
    PlistValue::Dictionary message{{"success", success ? "true" : "false"},
                                   {"response", std::move(response)}};
    // The reason is added only on failure; a null error leaves it empty.
    if (!success) {
        message["reason"] = error ? error->localizedDescription() : std::string();
    }
    // With no web view left, the reply is dropped; otherwise it waits in the page's command queue
    // until the page has loaded.
    if (auto webView = SDKCoreWebView()) {
        webView->enqueueJavaScriptCommand(replyCommandForReply(message));
    }
}

std::string ZADSDKCoreZMSGHandler::replyCommandForReply(const PlistValue::Dictionary& reply) {
    constexpr const char* kReplyName = "fetchHttpRequestCompleted";
    auto command = ZADAdView::JSCommandForNotificationNameUserInfo(kReplyName, reply);
    // A reply that cannot be written as JSON still ends the page's wait, without its details.
    return command.hasError()
               ? ZADAdView::JSCommandForNotificationNameUserInfo(kReplyName, std::nullopt).value()
               : std::move(command).value();
}

std::optional<std::string>
ZADSDKCoreZMSGHandler::fetchRequestIDForAdFetcher(const ZADAdFetcher& fetcher) const {
    std::optional<std::string> fetchID;
    // Fetchers are matched by address, not by id, and the scan stops at the first match.
    dispatch_sync(lockQueue_, [&] {
        for (const auto& [id, registered] : *adFetchers_) {
            if (registered.get() == &fetcher) {
                fetchID = id;
                return;
            }
        }
    });
    return fetchID;
}

void ZADSDKCoreZMSGHandler::setAdFetcherForFetchRequestID(
    const std::shared_ptr<ZADAdFetcher>& fetcher, const std::string& fetchRequestID) {
    auto self = this->self<ZADSDKCoreZMSGHandler>();
    dispatch_async(lockQueue_, [self, fetcher, fetchRequestID] {
        // try_emplace leaves an existing entry for the same id in place.
        self->adFetchers_->try_emplace(fetchRequestID, fetcher);
    });
}

void ZADSDKCoreZMSGHandler::removeAdFetcherForFetchRequestID(const std::string& fetchRequestID) {
    std::shared_ptr<ZADAdFetcher> removed;
    // The fetcher is taken out under the queue and cancelled after the queue returns, even after a
    // finished fetch; the removal also frees the id for a new relay.
    dispatch_sync(lockQueue_, [&] {
        auto found = adFetchers_->find(fetchRequestID);
        if (found != adFetchers_->end()) {
            removed = std::move(found->second);
            adFetchers_->erase(found);
        }
    });
    if (removed) {
        removed->cancel();
    }
}

bool ZADSDKCoreZMSGHandler::isFetchInProgressForFetchRequestID(
    const std::string& fetchRequestID) const {
    bool inProgress = false;
    // This synchronous read is ordered after every registration already queued.
    dispatch_sync(lockQueue_, [&] { inProgress = adFetchers_->contains(fetchRequestID); });
    return inProgress;
}
