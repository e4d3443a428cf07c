// An opener that records what the engine asks it to open, as "<action> <URL>", instead
// of opening anything.
#pragma once

#include "ads/render/ZADOpener.h"
#include "platform/foundation/NSURL.h"

#include <memory>
#include <string>
#include <vector>

class RecordingOpener : public ZADOpener {
public:
    static std::shared_ptr<RecordingOpener> init() { return std::make_shared<RecordingOpener>(); }

    void openApp(const std::shared_ptr<NSURL>& URL) override { record("app", URL); }
    void openBrowserToURLSupportedOrientations(const std::shared_ptr<NSURL>& URL,
                                               unsigned orientations) override {
        record("browser/" + std::to_string(orientations), URL);
    }
    void openEmailComposer(const std::shared_ptr<NSURL>& URL) override { record("mail", URL); }
    void openSmsComposer(const std::shared_ptr<NSURL>& URL) override { record("sms", URL); }

    std::vector<std::string> calls;

private:
    void record(const std::string& action, const std::shared_ptr<NSURL>& URL) {
        calls.push_back(action + " " + (URL ? URL->absoluteString() : "(null)"));
    }
};
