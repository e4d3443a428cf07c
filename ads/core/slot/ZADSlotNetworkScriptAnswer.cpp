#include "ads/core/slot/ZADSlotNetworkScriptAnswer.h"

#include "ads/core/ZADAd.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/core/ZADSlotWebViewDelegate.h"
#include "ads/core/public/ZADRequestError.h"
#include "ads/core/slot/ZADSlotAnswerRoad.h"
#include "ads/core/slot/ZADSlotContext.h"
#include "platform/foundation/NSString.h"

namespace {
constexpr const char* kEmptyAdNetworkHTML = "Empty ad HTML.";
} // namespace

void ZADSlotNetworkScriptAnswer::process(const std::shared_ptr<ZADAd>& ad) {
    const auto& adView = context_.adView;
    if (!adView) {
        return; // invalidated: nothing to render in, nothing to tell
    }
    // A page of white space alone would paint nothing and only fail at the rendered
    // check's end, some 20 s later.
    const std::string html = NSString::stringByTrimmingWhitespaceAndNewlines(ad->adHTML());
    if (html.empty()) {
        road_.didFailToReceiveAdWithErrorShouldCancelPendingActions(
            ZADRequestError::errorWithCodeCustomMessage(ZADRequestError::NetworkError,
                                                        kEmptyAdNetworkHTML),
            true);
        road_.scheduleAdReloadTimer();
        return;
    }
    if (auto delegate = context_.makeAdNetworkJavaScriptDelegate
                            ? context_.makeAdNetworkJavaScriptDelegate(ad->adNetworkPassbackURL())
                            : nullptr) {
        context_.adViewDelegate = std::move(delegate);
    }
    context_.adViewDelegate->setAutoClickProtection(ad->autoClickProtection());
    adView->loadHTMLStringBaseURL(html, ad->adBaseURL());
    // The owner shows the ad view (an earlier mediated ad may have taken its place): a page
    // outside any window is never painted, and so could never count as rendered.
    road_.setViewForAdUsingView(adView->view());
    // The state stays fetching until the page has loaded; the load ends all the same.
    road_.startRenderDeadline();
}
