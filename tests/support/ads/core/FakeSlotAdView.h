// A slot's ad view for tests of the loading core, without the rendering layer: a plain view
// that writes down the pages it is asked to load and the messages sent to them, and keeps
// the web delegate it is given.
#pragma once

#include "ads/core/ZADSlotAdView.h"
#include "ads/signals/ZADAdViewActiveViewReporter.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>
#include <vector>

class FakeSlotAdView : public ZADSlotAdView {
public:
    std::shared_ptr<UIView> view() override { return view_; }
    void loadHTMLStringBaseURL(const std::string& html,
                               const std::shared_ptr<NSURL>& baseURL) override {
        loaded.push_back(html + (baseURL ? " at " + baseURL->absoluteString() : ""));
    }
    void stopLoading() override { ++stops; }
    void executeJavaScriptAsynchronouslyFromString(const std::string& script) override {
        sent.push_back(script);
    }
    void postJSNotificationUserInfo(const std::string& name,
                                    const std::optional<PlistValue::Dictionary>&) override {
        sent.push_back(name);
    }
    void dispatchSDKEventParameters(const std::string& name,
                                    const std::optional<PlistValue::Dictionary>&) override {
        sent.push_back(name);
    }
    void didMoveToPlacement(const std::shared_ptr<NSObject>&) override {}
    void setTouched(bool) override {}
    void setScrollEnabled(bool) override {}
    void setAdDebugDialogString(std::optional<std::string>) override {}
    std::optional<std::string> forcedAdOrientation() const override { return std::nullopt; }
    void pauseVideo() override {}
    void resumeVideo() override {}
    void clearDelegate() override { delegate.reset(); }
    void setWebViewDelegate(const std::shared_ptr<ZADSlotWebViewDelegate>& d) override {
        delegate = d;
    }
    MRAIDScript MRAIDScriptForPage() const override { return MRAIDScript::Banner; }
    const std::shared_ptr<ZADAdViewActiveViewReporter>& activeViewReporter() const override {
        return reporter_;
    }

    // "<html> at <base URL>", in order.
    std::vector<std::string> loaded;
    // Scripts, messages and engine events, in order.
    std::vector<std::string> sent;
    int stops = 0;
    std::weak_ptr<ZADSlotWebViewDelegate> delegate;

private:
    std::shared_ptr<UIView> view_ = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
    std::shared_ptr<ZADAdViewActiveViewReporter> reporter_ = ZADAdViewActiveViewReporter::init();
};
