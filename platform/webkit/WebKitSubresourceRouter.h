// Puts the URL loading system's protocols (NSURLProtocol) in the path of our web views'
// sub-resource loads, which WebKit fetches in processes of its own (see README.md): the
// web-process extension rewrites each request a protocol may claim to our scheme, and the
// scheme's requests are served here, by the claiming protocol or, when none claims, by a
// plain load of the original URL. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

class NSMutableURLRequest;
typedef struct _WebKitWebContext WebKitWebContext;

class WebKitSubresourceRouter {
public:
    // Registered secure and CORS-enabled, so that https pages may load from it.
    static constexpr const char* kScheme = "mp-subresource";

    // On each web context, before its first web view: where WebKit finds the extension,
    // what each new web process is told (the scheme and the last path components the
    // registered protocols claim then), and the scheme's handler.
    static void installOn(WebKitWebContext* context);

    // The request a routed URI stands for, as URL protocols see it: its original URL, with
    // the page that asked for it as "Referer"; null for a URI that is not one of ours or has
    // no http(s) URL. `engineReferrer`, when given, receives the referrer the engine gave
    // the request (none when it gave none), which a plain load sends instead.
    static std::shared_ptr<NSMutableURLRequest>
    requestForRoutedURI(const std::string& uri,
                        std::optional<std::string>* engineReferrer = nullptr);
};
