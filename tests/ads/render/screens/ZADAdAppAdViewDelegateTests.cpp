// The ad app screen's web delegate holds one count on the MRAID interceptor per page load:
// a load started again before it ended (the first cancelled) still holds one, its end gives
// it back once, and a delegate that goes mid-load gives its count back.
#include "ads/core/ZADMRAIDInterceptor.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/screens/ZADAdAppAdViewDelegate.h"
#include "platform/foundation/NSURLError.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/webkit/FakeWebViewEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(ZADAdAppAdViewDelegateTest, APageLoadHoldsOneInterceptorCountUntilItEnds) {
    TaskEnvironment environment;
    FakeWebViewEngine::install();
    const auto count = [] { return ZADMRAIDInterceptor::canInitWithRequestCount(); };
    auto adView = ZADAdView::initWithFrame(CGRectMake(0, 0, 320, 480));
    auto delegate = ZADAdAppAdViewDelegate::initWithAdAppViewController(nullptr);

    delegate->adViewDidStartLoad(*adView);
    delegate->adViewDidStartLoad(*adView);
    EXPECT_EQ(count(), 1) << "a load started again";
    delegate->adViewDidFinishLoad(*adView);
    delegate->adViewDidFailLoadWithError(*adView, NSURLErrorWithCode(NSURLErrorUnknown, ""));
    EXPECT_EQ(count(), 0) << "ended twice";

    ZADMRAIDInterceptor::enableCanInitWithRequest(); // another load's
    delegate->adViewDidStartLoad(*adView);
    EXPECT_EQ(count(), 2);
    delegate.reset();
    EXPECT_EQ(count(), 1) << "the delegate went mid-load";
}

} // namespace
