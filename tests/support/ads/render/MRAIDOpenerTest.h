// A test of the opener's rich-media actions on a full-screen stage in a home of its own:
// the slot shows a ready ad whose creative's errors a recorder writes down, the slot's
// clicks are written down with the stage's other events, and the opener acts for the
// slot's ad view from the root screen.
#pragma once

#include "ads/core/ZADAd.h"
#include "ads/core/ZADSlotDelegate.h"
#include "ads/render/ZADSlotRendering.h"
#include "ads/render/adview/ZADAdView.h"
#include "ads/render/opener/ZADOpener.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/render/FullScreenStage.h"
#include "tests/support/ads/render/MRAIDErrorRecorder.h"

#include <gtest/gtest.h>

#include <memory>

class ClickRecordingStage : public FullScreenStage, public ZADSlotDelegate {
public:
    void slotDidReceiveAdClick(ZADSlotControl&) override { heard.push_back("click"); }
};

class MRAIDOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage->listenToSlot(stage);
        stage->slot->setSlotDelegate(stage);
        stage->loadReadyAd(environment);
        stage->slot->ad()->setMRAIDEventHandler(recorder);
        opener->setSlot(stage->slot->adViewEvents());
        opener->setViewController(stage->root);
        opener->setAdView(adView);
        stage->adPage->scripts.clear();
    }

    TestHome home;
    TaskEnvironment environment;
    std::shared_ptr<ClickRecordingStage> stage = std::make_shared<ClickRecordingStage>();
    std::shared_ptr<ZADOpener> opener = ZADOpener::init();
    std::shared_ptr<MRAIDErrorRecorder> recorder = std::make_shared<MRAIDErrorRecorder>();
    std::shared_ptr<ZADAdView> adView = ZADSlotRendering::adView(*stage->slot->adViewEvents());
};
