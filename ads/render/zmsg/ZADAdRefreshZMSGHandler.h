// The handler of "refresh": the page pauses ("pause") or resumes ("resume") its slot's
// automatic reload; any other action does nothing. The user default
// kRefreshProtectionKey, when it reads as true, keeps pages from touching the reload at
// all.
//
// The slot is the one the opener serves. Main thread.
#pragma once

#include "ads/render/zmsg/ZADZMSGHandler.h"

#include <memory>

class ZADOpener;

class ZADAdRefreshZMSGHandler : public ZADZMSGHandler {
    NS_OBJECT(ZADAdRefreshZMSGHandler)
public:
    static constexpr const char* kRefreshProtectionKey =
        "/zivido/ads/enable_refresh_zmsg_protection";

    static std::shared_ptr<ZADAdRefreshZMSGHandler>
    initWithOpener(std::shared_ptr<ZADOpener> opener);

    const std::shared_ptr<ZADOpener>& opener() const { return opener_; }

    const ActionTable& actionBlockDictionary() const override;

private:
    explicit ZADAdRefreshZMSGHandler(std::shared_ptr<ZADOpener> opener)
        : opener_(std::move(opener)) {}

    void adViewDidReceiveRefreshNotification(const std::shared_ptr<ZADAdView>& adView,
                                             const Parameters& parameters);

    std::shared_ptr<ZADOpener> opener_;
};
