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
// And each page tells its view when a frame of it writes to storage ("storage-used", a
// boolean: true when what it made may store out of sight, a worker), so that the web storage
// budget stops the page that stored and no other page of its origin: every realm of the
// page's world, as it is made (before any script of the page runs in it, an empty frame's
// too), has its writes wrapped (local and session storage's, IndexedDB's opens and records,
// the Cache API's, the origin file system's, and the workers' constructors); reads tell
// nothing. The originals are kept only where the page cannot reach them. A page tells of each
// kind at most once every kStorageNoteMilliseconds.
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

// The name WebKitEngine knows the storage note by.
constexpr const char* kStorageUsedMessage = "storage-used";
constexpr gint64 kStorageNoteMilliseconds = 250;

// Wraps the realm's writes to storage; `note` is called (with no argument) as one is made,
// `noteUnseen` as a worker is made. Reading a store, or getting its object, tells nothing: an
// ad checking a frequency cap is no writer. Run before any script of the page's in that realm,
// with the realm's own Object, Reflect, Proxy and WeakMap: what it keeps is out of the page's
// reach (the proxies' handlers have no prototype the page could add traps to).
constexpr const char* kStorageWatch = R"((note, noteUnseen) => {
    'use strict';
    const define = Object.defineProperty;
    const describe = Object.getOwnPropertyDescriptor;
    const prototypeOf = Object.getPrototypeOf;
    const {apply, construct, get, set, deleteProperty, defineProperty} = Reflect;
    const ProxyOf = Proxy;
    const Weak = WeakMap;
    const weakGet = WeakMap.prototype.get;
    const weakSet = WeakMap.prototype.set;
    const global = globalThis;
    // A Web Storage object stores through its named properties too (`localStorage.cap = 1`):
    // the page holds a proxy of it that tells of those writes, one for each storage.
    const proxies = new Weak();
    const storages = new Weak();
    const storageOf = (object) => apply(weakGet, storages, [object]) || object;
    const writesTold = {
        __proto__: null,
        get(storage, name) { return get(storage, name); },
        set(storage, name, value) { note(); return set(storage, name, value); },
        deleteProperty(storage, name) { note(); return deleteProperty(storage, name); },
        defineProperty(storage, name, property) {
            note();
            return defineProperty(storage, name, property);
        },
    };
    const proxyOf = (storage) => {
        if (typeof storage !== 'object' || storage === null) {
            return storage;
        }
        let proxy = apply(weakGet, proxies, [storage]);
        if (!proxy) {
            proxy = new ProxyOf(storage, writesTold);
            apply(weakSet, proxies, [storage, proxy]);
            apply(weakSet, storages, [proxy, storage]);
        }
        return proxy;
    };
    const ownerOf = (object, name) => {
        for (let at = object; at; at = prototypeOf(at)) {
            if (describe(at, name)) {
                return at;
            }
        }
        return null;
    };
    const storageAccessor = (name) => {
        const owner = ownerOf(global, name);
        const found = owner && describe(owner, name);
        if (!found || !found.get || !found.configurable) {
            return;
        }
        const getter = found.get;
        define(owner, name, {get: {[name]() { return proxyOf(apply(getter, this, [])); }}[name],
                             set: found.set, enumerable: found.enumerable, configurable: false});
    };
    // `writes`: whether a call stores. A method of a proxied storage is called on the storage.
    const method = (type, name, writes) => {
        const prototype = global[type] && global[type].prototype;
        const found = prototype && describe(prototype, name);
        if (!found || typeof found.value !== 'function' || !found.configurable) {
            return;
        }
        const call = found.value;
        define(prototype, name, {value: {[name](...args) {
                                     if (writes) {
                                         note();
                                     }
                                     return apply(call, storageOf(this), args);
                                 }}[name],
                                 writable: false, enumerable: found.enumerable, configurable: false});
    };
    const worker = (name) => {
        const made = global[name];
        if (typeof made !== 'function') {
            return;
        }
        const wrapped = new ProxyOf(made, {
            __proto__: null,
            construct(target, args, newTarget) { noteUnseen(); return construct(target, args, newTarget); },
        });
        define(global, name, {value: wrapped, writable: false, enumerable: false, configurable: false});
        define(made.prototype, 'constructor', {value: wrapped, writable: false, enumerable: false,
                                               configurable: false});
    };
    for (const name of ['localStorage', 'sessionStorage']) {
        storageAccessor(name);
    }
    for (const [type, names, writes] of [['Storage', ['setItem', 'removeItem', 'clear'], true],
                                         ['Storage', ['getItem', 'key'], false],
                                         ['IDBFactory', ['open'], true],
                                         ['IDBObjectStore', ['put', 'add'], true],
                                         ['IDBCursor', ['update'], true],
                                         ['Cache', ['put', 'add', 'addAll'], true],
                                         ['FileSystemFileHandle', ['createWritable', 'createSyncAccessHandle'], true],
                                         ['FileSystemWritableFileStream', ['write'], true],
                                         ['FileSystemSyncAccessHandle', ['write'], true]]) {
        for (const name of names) {
            method(type, name, writes);
        }
    }
    for (const name of ['Worker', 'SharedWorker']) {
        worker(name);
    }
})";

WebKitWebExtension*& theExtension() {
    static WebKitWebExtension* extension = nullptr;
    return extension;
}

// When the page last told its view of each kind of note (monotonic microseconds), kept on
// the page.
constexpr const char* kStorageNotedKey = "mp-storage-noted";
struct Noted {
    gint64 at[2] = {G_MININT64 / 2, G_MININT64 / 2};
};

void noteStorage(guint64 pageId, bool unseen) {
    WebKitWebPage* page = webkit_web_extension_get_page(theExtension(), pageId);
    if (!page) {
        return;
    }
    auto* noted = static_cast<Noted*>(g_object_get_data(G_OBJECT(page), kStorageNotedKey));
    if (!noted) {
        noted = new Noted;
        g_object_set_data_full(G_OBJECT(page), kStorageNotedKey, noted,
                               [](gpointer data) { delete static_cast<Noted*>(data); });
    }
    const gint64 now = g_get_monotonic_time();
    gint64& last = noted->at[unseen ? 1 : 0];
    if (now - last < kStorageNoteMilliseconds * 1000) {
        return;
    }
    last = now;
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(kStorageUsedMessage, g_variant_new_boolean(unseen)), nullptr,
        nullptr, nullptr);
}

void noteStorageUsed(gpointer pageId) {
    noteStorage(GPOINTER_TO_SIZE(pageId), false);
}

void noteStorageUnseen(gpointer pageId) {
    noteStorage(GPOINTER_TO_SIZE(pageId), true);
}

void watchStorage(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    if (!context) {
        return;
    }
    const gpointer pageId = GSIZE_TO_POINTER(webkit_web_page_get_id(page));
    JSCValue* watch = jsc_context_evaluate(context, kStorageWatch, -1);
    JSCValue* used = jsc_value_new_function(context, nullptr, G_CALLBACK(noteStorageUsed), pageId,
                                            nullptr, G_TYPE_NONE, 0);
    JSCValue* unseen = jsc_value_new_function(context, nullptr, G_CALLBACK(noteStorageUnseen),
                                              pageId, nullptr, G_TYPE_NONE, 0);
    if (watch && jsc_value_is_function(watch)) {
        JSCValue* result = jsc_value_function_call(watch, JSC_TYPE_VALUE, used, JSC_TYPE_VALUE,
                                                   unseen, G_TYPE_NONE);
        g_clear_object(&result);
    }
    jsc_context_clear_exception(context);
    g_clear_object(&unseen);
    g_clear_object(&used);
    g_clear_object(&watch);
    g_object_unref(context);
}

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
    theExtension() = extension;
    g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(watchStorage), nullptr);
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
