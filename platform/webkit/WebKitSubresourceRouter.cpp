/*
 * Wires routed sub-resource loads into a web context. installOn points WebKit at the extension,
 * hands each new web process the scheme and the last path components that protocols claim, and
 * registers the scheme's handler, which passes each request to WebKitSubresourceLoad::start.
 * requestForRoutedURI turns a routed URI back into a request for its original http(s) URL.
 */
#include "platform/webkit/WebKitSubresourceRouter.h"

#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURLProtocol.h"
#include "platform/webkit/WebKitSubresourceLoad.h"

#include <webkit2/webkit2.h>

#include <cstring>

namespace {
// The claimed names are read as each web process starts, so a process gets the protocols
// registered by then.
void initializeWebProcess(WebKitWebContext* context, gpointer) {
    GVariantBuilder names;
    g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
    for (const auto& name : NSURLProtocol::claimedLastPathComponents()) {
        g_variant_builder_add(&names, "s", name.c_str());
    }
    // The "(sas)" shape must match the type the extension checks for; with any other, the
    // extension leaves routing off.
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new("(sas)", WebKitSubresourceRouter::kScheme, &names));
}

void serveRoutedRequest(WebKitURISchemeRequest* request, gpointer) {
    WebKitSubresourceLoad::start(request);
}
} // namespace

void WebKitSubresourceRouter::installOn(WebKitWebContext* context) {
    webkit_web_context_set_web_extensions_directory(context, MP_WEBKIT_EXTENSIONS_DIR);
    g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(initializeWebProcess),
                     nullptr);
    webkit_web_context_register_uri_scheme(context, kScheme, serveRoutedRequest, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

std::shared_ptr<NSMutableURLRequest>
WebKitSubresourceRouter::requestForRoutedURI(const std::string& uri,
                                             std::optional<std::string>* engineReferrer) {
    // The query stays percent-encoded so that g_uri_parse_params splits it first and decodes each
    // value once: an original URL holding "%26" stays one "url" value rather than splitting at its
    // "&".
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED_QUERY, nullptr);
    if (!parsed) {
        return nullptr;
    }
    std::shared_ptr<NSMutableURLRequest> request;
    const char* scheme = g_uri_get_scheme(parsed);
    const char* query = g_uri_get_query(parsed);
    // Only a URI of our own scheme that has a query is read; anything else leaves the request
    // null.
    GHashTable* parameters = scheme && std::strcmp(scheme, kScheme) == 0 && query
                                 ? g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr)
                                 : nullptr;
    const char* original =
        parameters ? static_cast<const char*>(g_hash_table_lookup(parameters, "url")) : nullptr;
    const char* page =
        parameters ? static_cast<const char*>(g_hash_table_lookup(parameters, "page")) : nullptr;
    auto url = original ? NSURL::URLWithString(original) : nullptr;
    // A URL of another scheme, "file:" say, gives null.
    if (url && (url->scheme() == "http" || url->scheme() == "https")) {
        request = NSMutableURLRequest::requestWithURL(url);
        if (page && *page) {
            request->setValueForHTTPHeaderField(std::string(page), "Referer");
        }
        // parameters is not null here, since the URL came from it.
        const char* referrer =
            static_cast<const char*>(g_hash_table_lookup(parameters, "referrer"));
        if (engineReferrer) {
            *engineReferrer = referrer ? std::optional<std::string>(referrer) : std::nullopt;
        }
    }
    // Both the table and the parsed URI are freed on every path, whether or not a request was
    // made.
    if (parameters) {
        g_hash_table_unref(parameters);
    }
    g_uri_unref(parsed);
    return request;
}
