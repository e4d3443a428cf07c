// An opener that records what the engine asks it to open, as "<action> <URL>", instead
// of opening anything. It lets every call through its checks, so each one asked under a
// page's cap takes its place there (and is not recorded when the cap refuses it).
#pragma once

#include "ads/render/mraid/ZADMRAIDResizeProperties.h"
#include "ads/render/opener/ZADOpener.h"
#include "platform/foundation/NSURL.h"

#include <memory>
#include <string>
#include <vector>

class RecordingOpener : public ZADOpener {
public:
    // Returned through a shared pointer so a test can hand the same object to the engine and still
    // read its calls afterwards.
    static std::shared_ptr<RecordingOpener> init() { return std::make_shared<RecordingOpener>(); }

    void openApp(const std::shared_ptr<NSURL>& URL) override { record("app", URL); }
    void openBrowserToURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                               unsigned orientations) override {
        // The orientations go in as a decimal number, so orientations 3 with a URL gives
        // "browser/3 <URL>".
        record("browser/" + std::to_string(orientations), URL);
    }
    void openEmailComposer(const std::shared_ptr<NSURL>& URL) override { record("mail", URL); }
    void openInAppStoreWithProductIDFallbackURLShouldWaitForFetch(
        const std::string& productID, const std::shared_ptr<NSURL>& fallbackURL,
        bool shouldWaitForFetch) override {
        // Product "42" with waiting gives "store/42/wait <fallback URL>", and a null fallback
        // gives "store/42/wait (null)".
        record("store/" + productID + (shouldWaitForFetch ? "/wait" : ""), fallbackURL);
    }
    void fetchInAppStoreForProductID(const std::string& productID) override {
        // Fetches and purchases carry no URL, so they go straight to note and still pass the cap's
        // check.
        note("fetch " + productID);
    }
    void openInAppPurchaseQuantityReportingURLStringFormats(
        const std::string& productID, long quantity,
        const std::vector<std::string>& reportingURLStringFormats) override {
        // Quantity 2 with formats "a" and "b" gives "purchase p x2 a b".
        std::string call = "purchase " + productID + " x" + std::to_string(quantity);
        for (const auto& format : reportingURLStringFormats) {
            call += " " + format;
        }
        note(call);
    }
    void openWebAppSupportedOrientationsUsingCustomClose(const std::shared_ptr<NSURL>& URL,
                                                         unsigned orientations,
                                                         bool useCustomClose) override {
        record("webapp/" + std::to_string(orientations) + (useCustomClose ? "/custom" : ""), URL);
    }
    void openWebAppWithHTMLSupportedOrientationsUsingCustomClose(const std::string& HTML,
                                                                 unsigned orientations,
                                                                 bool useCustomClose) override {
        // The HTML variant writes the same "webapp/..." head as the URL variant and differs only
        // in what follows the space.
        note("webapp/" + std::to_string(orientations) + (useCustomClose ? "/custom " : " ") + HTML);
    }
    void expandToWebAppWithSupportedOrientationsUsingCustomClose(unsigned orientations,
                                                                 bool useCustomClose) override {
        note("expand/" + std::to_string(orientations) + (useCustomClose ? "/custom" : ""));
    }
    void openSmsComposer(const std::shared_ptr<NSURL>& URL) override { record("sms", URL); }
    void openWebAppWithResizeProperties(
        const std::shared_ptr<ZADMRAIDResizeProperties>& properties) override {
        // A null properties object is written as "(null)" rather than described.
        note("resize " + (properties ? properties->description() : "(null)"));
    }
    void openPromptToStorePictureAtURL(const std::shared_ptr<NSURL>& URL) override {
        record("picture", URL);
    }
    void openCalendarWithDictionary(const ZADNotification::Parameters& dictionary) override {
        std::string call = "calendar";
        // Pairs are appended in the order the dictionary iterates them, each as " key=value".
        for (const auto& [key, value] : dictionary) {
            call += " " + key + "=" + value;
        }
        note(call);
    }

    // Only admitted calls, in the order they were admitted.
    std::vector<std::string> calls;

private:
    void record(const std::string& action, const std::shared_ptr<NSURL>& URL) {
        // A null URL is written as "(null)" instead of being dereferenced.
        note(action + " " + (URL ? URL->absoluteString() : "(null)"));
    }
    void note(std::string call) {
        // A refused call leaves calls untouched, so calls grows only as far as the cap allows.
        if (admitUnderCallsCap()) {
            calls.push_back(std::move(call));
        }
    }
};
