/*
 * Wraps a WebKitGTK web view in an off-screen GTK window and makes each asynchronous WebKit call
 * blocking by iterating GLib's default main context until a flag set by its callback turns true.
 * Loads clear finished_ and wait for the load-changed handler to see FINISHED. evaluate and
 * snapshotPixel wait on a stack struct that their callback fills. The decide-policy handler counts
 * and refuses zmsg navigations in messages_, which evaluateUntilMessage waits on. Without a
 * display or GTK, the constructor returns early and leaves window_ and view_ null.
 */
#include "PlainWebKitView.h"

#include "platform/webkit/XvfbServer.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      long* messages) {
    // Other decisions, and navigations to other schemes, get FALSE so WebKit's default handling
    // decides them.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && g_str_has_prefix(uri, "zmsg:")) {
        ++*messages;
        // Ignoring keeps the page where it is; TRUE tells WebKit the decision was made here.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

} // namespace

void PlainWebKitView::turnMainContextUntil(const bool& done) {
    while (!done) {
        // Blocking iteration sleeps until a source is ready, so `done` must be set by something
        // dispatched on this context or the loop never ends.
        g_main_context_iteration(nullptr, TRUE);
    }
}

PlainWebKitView::PlainWebKitView(const std::string& dataFolder) {
    if (XvfbServer::ensureDisplay().hasError() || !gtk_init_check(nullptr, nullptr)) {
        return;
    }
    window_ = gtk_offscreen_window_new();
    // A data manager and context made for this folder give the view its own storage; our
    // references to both are released once the view exists.
    if (!dataFolder.empty()) {
        WebKitWebsiteDataManager* data =
            webkit_website_data_manager_new("base-data-directory", dataFolder.c_str(),
                                            "base-cache-directory", dataFolder.c_str(), nullptr);
        WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
        g_object_unref(context);
        g_object_unref(data);
    } else {
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    }
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_window_resize(GTK_WINDOW(window_), 320, 480);
    gtk_widget_show_all(window_);
    // The flag only goes from false to true here; each load clears it before starting.
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, bool* finished) {
                         *finished = *finished || event == WEBKIT_LOAD_FINISHED;
                     }),
                     &finished_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(decidePolicy), &messages_);
}

PlainWebKitView::~PlainWebKitView() {
    if (window_) {
        gtk_widget_destroy(window_);
    }
}

void PlainWebKitView::paintInSoftware() {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void PlainWebKitView::resize(int pixelWidth, int pixelHeight, double zoom) {
    // E.g. 640x960 pixels at zoom 2 lays the page out in 320x480 CSS pixels.
    webkit_web_view_set_zoom_level(view_, zoom);
    gtk_widget_set_size_request(GTK_WIDGET(view_), pixelWidth, pixelHeight);
    gtk_window_resize(GTK_WINDOW(window_), pixelWidth, pixelHeight);
}

void PlainWebKitView::loadHTML(const char* html, const char* baseURI) {
    // Cleared before the load starts so that the previous load's FINISHED cannot end this wait at
    // once.
    finished_ = false;
    webkit_web_view_load_html(view_, html, baseURI);
    turnMainContextUntil(finished_);
}

void PlainWebKitView::loadURI(const std::string& uri) {
    finished_ = false;
    webkit_web_view_load_uri(view_, uri.c_str());
    turnMainContextUntil(finished_);
}

std::string PlainWebKitView::evaluate(const char* script) {
    struct Answer {
        bool arrived = false;
        std::string text;
    } answer;
    webkit_web_view_evaluate_javascript(
        view_, script, -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* answer = static_cast<Answer*>(data);
            // A failed evaluation leaves the text empty but still sets arrived, so the wait ends.
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                         result, nullptr);
            if (value) {
                char* text = jsc_value_to_string(value);
                answer->text = text;
                g_free(text);
                g_object_unref(value);
            }
            answer->arrived = true;
        },
        &answer);
    turnMainContextUntil(answer.arrived);
    return answer.text;
}

void PlainWebKitView::evaluateUntilMessage(const char* script) {
    // The count is taken before the script runs, so a message sent during evaluation also ends the
    // wait.
    long before = messages_;
    evaluate(script);
    while (messages_ == before) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

uint32_t PlainWebKitView::snapshotPixel(int x, int y) {
    struct Picture {
        bool arrived = false;
        cairo_surface_t* surface = nullptr;
    } picture;
    // The returned surface belongs to us and is destroyed below; on failure it stays null and 0 is
    // returned.
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* picture = static_cast<Picture*>(data);
            picture->surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            picture->arrived = true;
        },
        &picture);
    turnMainContextUntil(picture.arrived);
    if (!picture.surface) {
        return 0;
    }
    uint32_t pixel = 0;
    // Read only from a 32-bit ARGB image surface with the point inside it; otherwise 0.
    if (cairo_surface_get_type(picture.surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(picture.surface) == CAIRO_FORMAT_ARGB32 && x >= 0 &&
        y >= 0 && x < cairo_image_surface_get_width(picture.surface) &&
        y < cairo_image_surface_get_height(picture.surface)) {
        // Flushed so that pending drawing reaches memory before the raw bytes are read.
        cairo_surface_flush(picture.surface);
        const unsigned char* row =
            cairo_image_surface_get_data(picture.surface) +
            static_cast<size_t>(y) *
                static_cast<size_t>(cairo_image_surface_get_stride(picture.surface));
        // Four bytes copied into a native-endian uint32, as Cairo stores ARGB32, so alpha is the
        // top byte.
        std::memcpy(&pixel, row + 4 * static_cast<size_t>(x), 4);
    }
    cairo_surface_destroy(picture.surface);
    return pixel;
}
