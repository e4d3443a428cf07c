// The web-process side of routed sub-resource loads (see ../README.md). WebKit loads this
// library into every web process of our views; it is told at the process's start the
// scheme to route to and the last path components a URL protocol of the UI process may
// claim. Each http or https request of a page whose last path component is one of them
// leaves as a request of that scheme carrying the original URL, the page's own URI and the
// referrer the engine gave the request, and
// the UI process decides there whether a protocol serves it or the network does. The
// engine calls the handler synchronously while it asks the UI process nothing, so the
// decision cannot be made here.
//
// Each page also tells its view, as it is made, the id of the process it runs in
// ("web-process-id", the pid as a uint32): WebKit's API names no view's process, and the
// memory budget ends processes by their pid.
//
// Built without our sanitizers: it runs inside WebKit's process, which has none.
#include <webkit2/webkit-web-extension.h>

#include <unistd.h>

#include <set>
#include <string>

namespace {

struct Routing {
    std::string scheme;
    std::set<std::string> lastPathComponents;
};

Routing& routing() {
    static auto* shared = new Routing;
    return *shared;
}

// The last component of the URL's decoded path, one trailing "/" ignored; empty for URLs
// other than http and https.
std::string lastPathComponent(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) {
        return "";
    }
    std::string component;
    const char* scheme = g_uri_get_scheme(parsed);
    if (scheme &&
        (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0)) {
        std::string path = g_uri_get_path(parsed);
        if (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        const size_t slash = path.rfind('/');
        component = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    g_uri_unref(parsed);
    return component;
}

std::string escaped(const char* text) {
    char* escapedText = g_uri_escape_string(text ? text : "", nullptr, FALSE);
    std::string result = escapedText;
    g_free(escapedText);
    return result;
}

gboolean routeRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*,
                      gpointer) {
    const char* uri = webkit_uri_request_get_uri(request);
    if (!uri || routing().lastPathComponents.count(lastPathComponent(uri)) == 0) {
        return FALSE;
    }
    // The page's own URI besides the request's referrer: the engine's referrer policy cuts
    // a cross-origin referrer to the page's origin, which is all a plain load may send.
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    const std::string routed = routing().scheme + "://load?url=" + escaped(uri) +
                               "&page=" + escaped(webkit_web_page_get_uri(page)) +
                               (referrer ? "&referrer=" + escaped(referrer) : "");
    webkit_uri_request_set_uri(request, routed.c_str());
    return FALSE;
}

// The name WebKitEngine knows the message by.
constexpr const char* kWebProcessIdMessage = "web-process-id";

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(kWebProcessIdMessage,
                                g_variant_new_uint32(static_cast<guint32>(getpid()))),
        nullptr, nullptr, nullptr);
    if (!routing().scheme.empty() && !routing().lastPathComponents.empty()) {
        g_signal_connect(page, "send-request", G_CALLBACK(routeRequest), nullptr);
    }
}

} // namespace

extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension, GVariant* data) {
    g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(sas)"))) {
        return;
    }
    const char* scheme = nullptr;
    GVariantIter* names = nullptr;
    g_variant_get(data, "(&sas)", &scheme, &names);
    routing().scheme = scheme;
    const char* name = nullptr;
    while (g_variant_iter_next(names, "&s", &name)) {
        routing().lastPathComponents.insert(name);
    }
    g_variant_iter_free(names);
}
