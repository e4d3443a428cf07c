// The application's own ad code as the test programs register it ("TestCustomEvent"): a
// custom banner and interstitial event. The server's "parameter" says what it does when
// asked: "fill" answers with an ad at once (a 320x50 view for a banner), "fail" fails
// (domain "com.example.custom", code 7), anything else leaves the answer to the test.
// Every one made is remembered with what it was asked and given. Main thread.
#pragma once

#include "ads/adapters/public/ZADCustomEventBanner.h"
#include "ads/adapters/public/ZADCustomEventInterstitial.h"
#include "platform/base/NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;

class TestCustomEvent : public NSObject,
                        public ZADCustomEventBanner,
                        public ZADCustomEventInterstitial {
    NS_OBJECT(TestCustomEvent)
public:
    // Registers the class, its class methods adopting both interfaces (again harmless).
    static void registerClass();
    // The custom events made since the last clear, oldest first.
    static std::vector<std::shared_ptr<TestCustomEvent>>& made();
    static std::shared_ptr<TestCustomEvent> alloc();

    void requestBannerAdParameterLabelRequest(
        ZADAdSize adSize, const std::optional<std::string>& parameter,
        const std::optional<std::string>& label,
        const std::shared_ptr<ZADCustomEventRequest>& request) override;
    void requestInterstitialAdWithParameterLabelRequest(
        const std::optional<std::string>& parameter, const std::optional<std::string>& label,
        const std::shared_ptr<ZADCustomEventRequest>& request) override;
    void presentFromRootViewController(const std::shared_ptr<UIViewController>&) override {
        ++presentations_;
    }

    // "banner <size>" or "interstitial"; empty before it is asked.
    const std::string& asked() const { return asked_; }
    const std::optional<std::string>& parameter() const { return parameter_; }
    const std::optional<std::string>& label() const { return label_; }
    const std::shared_ptr<ZADCustomEventRequest>& request() const { return request_; }
    // The banner view it answered with.
    const std::shared_ptr<UIView>& view() const { return view_; }
    int presentations() const { return presentations_; }

private:
    TestCustomEvent() = default;
    void remember(std::string asked, const std::optional<std::string>& parameter,
                  const std::optional<std::string>& label,
                  const std::shared_ptr<ZADCustomEventRequest>& request);

    std::string asked_;
    std::optional<std::string> parameter_;
    std::optional<std::string> label_;
    std::shared_ptr<ZADCustomEventRequest> request_;
    std::shared_ptr<UIView> view_;
    int presentations_ = 0;
};
