// A slot's ad view with a video set up on a fake media player (FakeAVPlayerEngine::latest()),
// as a page's video message would set it up.
#pragma once

#include "ads/core/ZADSlot.h"
#include "ads/core/ZADSlotAdView.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/adview/ZADAdViewVideoHost.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/ads/render/FakeAVPlayerEngine.h"

#include <memory>

class SlotVideo {
public:
    // Null when the slot's view is not the rendering layer's ad view.
    static std::shared_ptr<ZADAdView> setUp(ZADSlot& slot) {
        FakeAVPlayerEngine::install();
        auto adView = std::dynamic_pointer_cast<ZADAdView>(slot.adView()->view());
        if (adView) {
            adView->videoHost()->setUpVideoPlayerWithURL(
                NSURL::URLWithString("https://ads.example/clip.mp4"));
        }
        return adView;
    }
};
