// The web context our web views share: one per home, whose website data manager keeps what
// pages store (local storage, databases, cookies' and HTTP caches, the HSTS store, service
// workers) in the home's Library and Library/Caches, so nothing of a page's lies outside
// the home and no home reads another's. WebKit's default context would keep it in the
// user's own folders, shared by every home. Main thread.
#pragma once

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

class WebKitHomeContext {
public:
    // Under the home's Library (data) and Library/Caches (caches).
    static constexpr const char* kFolderName = "WebKit";

    // The context of the home now (NSHomeDirectory()), made with the sub-resource routing
    // at its first use; a later home gets a context of its own, while views made for the
    // former keep theirs. Not owned by the caller.
    static WebKitWebContext* current();
};
