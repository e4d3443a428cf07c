/*
 * Answers WebKit's requests for routed subresource URIs by loading the real http(s) request and
 * handing back the whole body at once. start turns the scheme request into a URL request, then
 * either lets an NSURLProtocol that claims it do the loading, with this object as its client, or
 * falls back to a data task on the shared NSURLSession. Both paths hop to the main queue and feed
 * the same receive, append, finish and fail steps, which fill response_ and body_ until answered_
 * is set. Whichever of finish or fail comes first answers WebKit, and end then stops loading and
 * gives up the object's reference to itself.
 */
#include "platform/webkit/WebKitSubresourceLoad.h"

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/NSURLProtocol.h"
#include "platform/foundation/NSURLSession.h"
#include "platform/webkit/WebKitSubresourceRouter.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace {
// Domain of every GError this load hands to WebKit, including its own errors, which are numbered 1
// to 4 by where they arise.
constexpr const char* kSubresourceErrorDomain = "WebKitSubresourceLoad";

// What a plain load passes on of the original answer's headers besides its type: whether
// other origins may read it, and how long it may be kept.
constexpr const char* kPassedHeaders[] = {"Access-Control-Allow-Origin", "Cache-Control"};
} // namespace

// The load holds itself through keepAlive_, so it outlives this call while the protocol or session
// runs; only end lets that reference go. A URI that is not routed is failed at once.
void WebKitSubresourceLoad::start(WebKitURISchemeRequest* schemeRequest) {
    auto load = make<WebKitSubresourceLoad>(schemeRequest);
    load->keepAlive_ = load;
    std::optional<std::string> engineReferrer;
    auto request = WebKitSubresourceRouter::requestForRoutedURI(
        webkit_uri_scheme_request_get_uri(schemeRequest), &engineReferrer);
    if (!request) {
        load->fail(makeError(kSubresourceErrorDomain, 1, "not a routed http(s) request"));
        return;
    }
    // The routed request carries the web view's user agent when the view and its settings give
    // one.
    if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(schemeRequest)) {
        if (const char* userAgent =
                webkit_settings_get_user_agent(webkit_web_view_get_settings(view))) {
            request->setValueForHTTPHeaderField(std::string(userAgent), "User-Agent");
        }
    }
    // A protocol that claims the request loads it and calls back through this object; when none
    // claims it, the plain session load runs instead.
    const auto client = std::static_pointer_cast<NSURLProtocolClient>(load);
    load->protocol_ = NSURLProtocol::protocolForRequestClient(request, client);
    if (load->protocol_) {
        load->protocol_->startLoading();
    } else {
        load->loadPlainly(request, engineReferrer);
    }
}

// Takes its own reference on the scheme request, given back in the destructor, so the request can
// still be answered after WebKit's callback has returned.
WebKitSubresourceLoad::WebKitSubresourceLoad(WebKitURISchemeRequest* schemeRequest)
    : schemeRequest_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(schemeRequest))) {}

WebKitSubresourceLoad::~WebKitSubresourceLoad() {
    g_object_unref(schemeRequest_);
}

void WebKitSubresourceLoad::loadPlainly(const std::shared_ptr<NSURLRequest>& request,
                                        const std::optional<std::string>& engineReferrer) {
    // The plain load is a fresh request with the routed request's headers, the engine's referrer
    // as Referer, and the same body limit that append enforces.
    auto mutableRequest = NSMutableURLRequest::requestWithURL(request->URL());
    mutableRequest->setAllHTTPHeaderFields(request->allHTTPHeaderFields());
    mutableRequest->setValueForHTTPHeaderField(engineReferrer, "Referer");
    mutableRequest->setMaximumBodySize(kMaximumBodySize);
    plainLoad_ = NSURLSession::sharedSession()->dataTaskWithRequestCompletionHandler(
        mutableRequest,
        [weak = weakSelf<WebKitSubresourceLoad>()](std::optional<std::vector<uint8_t>> data,
                                                   std::shared_ptr<NSURLResponse> response,
                                                   std::shared_ptr<NSError> error) {
            dispatch_async(dispatch_get_main_queue(), [weak, data = std::move(data),
                                                       response = std::move(response),
                                                       error = std::move(error)]() mutable {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                // A missing body counts as a failure even with no error; otherwise the whole body
                // arrives in a single append, followed by finish.
                if (error || !data) {
                    self->fail(error ? error : makeError(kSubresourceErrorDomain, 2, "no body"));
                    return;
                }
                self->receive(std::move(response));
                self->append(std::move(*data));
                self->finish();
            });
        });
    plainLoad_->resume();
}

// Each protocol callback moves to the main queue holding a strong reference, so the steps run in
// order on one thread; any that land after the answer are ignored there.
void WebKitSubresourceLoad::URLProtocolDidReceiveResponseCacheStoragePolicy(
    NSURLProtocol&, const std::shared_ptr<NSURLResponse>& response, NSURLCacheStoragePolicy) {
    dispatch_async(dispatch_get_main_queue(),
                   [self = self<WebKitSubresourceLoad>(), response] { self->receive(response); });
}

void WebKitSubresourceLoad::URLProtocolDidLoadData(NSURLProtocol&,
                                                   const std::vector<uint8_t>& data) {
    dispatch_async(dispatch_get_main_queue(),
                   [self = self<WebKitSubresourceLoad>(), data] { self->append(data); });
}

void WebKitSubresourceLoad::URLProtocolDidFinishLoading(NSURLProtocol&) {
    dispatch_async(dispatch_get_main_queue(),
                   [self = self<WebKitSubresourceLoad>()] { self->finish(); });
}

void WebKitSubresourceLoad::URLProtocolDidFailWithError(NSURLProtocol&,
                                                        const std::shared_ptr<NSError>& error) {
    dispatch_async(dispatch_get_main_queue(),
                   [self = self<WebKitSubresourceLoad>(), error] { self->fail(error); });
}

// A later response replaces an earlier one until the load is answered.
void WebKitSubresourceLoad::receive(std::shared_ptr<NSURLResponse> response) {
    if (!answered_) {
        response_ = std::move(response);
    }
}

void WebKitSubresourceLoad::append(std::vector<uint8_t> data) {
    if (answered_) {
        return;
    }
    if (!response_) {
        fail(makeError(kSubresourceErrorDomain, 3, "data before a response"));
        return;
    }
    // Written as a subtraction so that adding the sizes cannot overflow; body_ never grows past
    // kMaximumBodySize, so the subtraction cannot wrap. With a limit of 10 and 8 bytes held, 3
    // more bytes fail because 3 > 2.
    if (data.size() > kMaximumBodySize - body_.size()) {
        fail(NSURLErrorWithCode(NSURLErrorDataLengthExceedsMaximum,
                                response_->URL() ? response_->URL()->absoluteString() : ""));
        return;
    }
    body_.insert(body_.end(), data.begin(), data.end());
}

void WebKitSubresourceLoad::finish() {
    if (answered_) {
        return;
    }
    if (!response_) {
        fail(makeError(kSubresourceErrorDomain, 4, "finished without a response"));
        return;
    }
    answered_ = true;
    const auto size = static_cast<gint64>(body_.size());
    // The body moves to the heap so the stream can read it without a copy; the stream's own free
    // callback does nothing, and the vector is deleted with the stream's data below.
    auto* bytes = new std::vector<uint8_t>(std::move(body_));
    GInputStream* stream =
        g_memory_input_stream_new_from_data(bytes->data(), size, [](gpointer) {});
    // The stream reads the bytes until it goes; they go with it.
    g_object_set_data_full(G_OBJECT(stream), "bytes", bytes,
                           [](gpointer data) { delete static_cast<std::vector<uint8_t>*>(data); });
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, size);
    if (!response_->MIMEType().empty()) {
        webkit_uri_scheme_response_set_content_type(answer, response_->MIMEType().c_str());
    }
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // An HTTP answer keeps its status and only the headers in kPassedHeaders; any other answer
    // gets no status set here.
    if (auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response_)) {
        webkit_uri_scheme_response_set_status(answer, static_cast<guint>(http->statusCode()),
                                              nullptr);
        for (const char* name : kPassedHeaders) {
            if (auto value = http->valueForHTTPHeaderField(name)) {
                soup_message_headers_replace(headers, name, value->c_str());
            }
        }
    } else {
        // A protocol's own answer may be read by the page that asked for it.
        soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);
    webkit_uri_scheme_request_finish_with_response(schemeRequest_, answer);
    g_object_unref(answer);
    // Drops this function's references to the answer and the stream once the request has been
    // finished with them.
    g_object_unref(stream);
    end();
}

void WebKitSubresourceLoad::fail(const std::shared_ptr<NSError>& error) {
    if (answered_) {
        return;
    }
    answered_ = true;
    // The GError always carries this load's domain, with the NSError's code and description,
    // whatever domain that error came from.
    GError* failure = g_error_new_literal(g_quark_from_static_string(kSubresourceErrorDomain),
                                          static_cast<gint>(error->code()),
                                          error->localizedDescription().c_str());
    webkit_uri_scheme_request_finish_error(schemeRequest_, failure);
    g_error_free(failure);
    end();
}

void WebKitSubresourceLoad::end() {
    // Stopping the protocol and dropping the task ends loading whose later callbacks would be
    // ignored anyway.
    if (protocol_) {
        protocol_->stopLoading();
    }
    protocol_.reset();
    plainLoad_.reset();
    // The last use of this object: the caller holds its own reference while it returns.
    dispatch_async(dispatch_get_main_queue(), [load = std::move(keepAlive_)] {});
}
