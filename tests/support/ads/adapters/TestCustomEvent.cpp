/*
 * Implements the test custom event. alloc() records every instance in a static list. Each request
 * first stores what was asked through remember(), then answers through the matching delegate as
 * its parameter says: "fill", "fail", or not at all.
 */
#include "tests/support/ads/adapters/TestCustomEvent.h"

#include "platform/base/ClassRegistry.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIView.h"

namespace {
// An empty class-methods object adopting both custom event interfaces, registered with the class.
class TestCustomEventClassMethods : public NSObject,
                                    public ZADCustomEventBanner::ClassMethods,
                                    public ZADCustomEventInterstitial::ClassMethods {};

std::shared_ptr<NSError> customEventError() {
    return NSError::errorWithDomainCodeUserInfo("com.example.custom", 7, {});
}
} // namespace

void TestCustomEvent::registerClass() {
    ClassRegistry::shared().add<TestCustomEvent, NSObject>(
        {}, std::make_shared<const TestCustomEventClassMethods>());
}

// A function-local static, created on first use.
std::vector<std::shared_ptr<TestCustomEvent>>& TestCustomEvent::made() {
    static std::vector<std::shared_ptr<TestCustomEvent>> events;
    return events;
}

std::shared_ptr<TestCustomEvent> TestCustomEvent::alloc() {
    auto event = make<TestCustomEvent>();
    made().push_back(event);
    return event;
}

void TestCustomEvent::remember(std::string asked, const std::optional<std::string>& parameter,
                               const std::optional<std::string>& label,
                               const std::shared_ptr<ZADCustomEventRequest>& request) {
    asked_ = std::move(asked);
    parameter_ = parameter;
    label_ = label;
    request_ = request;
}

void TestCustomEvent::requestBannerAdParameterLabelRequest(
    ZADAdSize adSize, const std::optional<std::string>& parameter,
    const std::optional<std::string>& label,
    const std::shared_ptr<ZADCustomEventRequest>& request) {
    // Recorded before the delegate check, so asked() and parameter() are set even when no delegate
    // answers.
    remember("banner " + ZADAdSizeDescription(adSize), parameter, label, request);
    auto delegate = ZADCustomEventBanner::delegate();
    if (!delegate) {
        return;
    }
    // Comparing an empty optional with a string gives false, so a missing parameter leaves the
    // answer to the test.
    if (parameter == "fill") {
        // Kept in view_ so a test can compare it with the view the delegate received.
        view_ = UIView::initWithFrame(CGRectMake(0, 0, 320, 50));
        delegate->customEventBannerDidReceiveAd(*this, view_);
    } else if (parameter == "fail") {
        delegate->customEventBannerDidFailAd(*this, customEventError());
    }
}

void TestCustomEvent::requestInterstitialAdWithParameterLabelRequest(
    const std::optional<std::string>& parameter, const std::optional<std::string>& label,
    const std::shared_ptr<ZADCustomEventRequest>& request) {
    remember("interstitial", parameter, label, request);
    auto delegate = ZADCustomEventInterstitial::delegate();
    if (!delegate) {
        return;
    }
    if (parameter == "fill") {
        delegate->customEventInterstitialDidReceiveAd(*this);
    } else if (parameter == "fail") {
        delegate->customEventInterstitialDidFailAd(*this, customEventError());
    }
}
