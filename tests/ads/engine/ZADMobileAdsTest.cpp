/*
 * Checks that the shared instance posts its volume-change notification only when a setter actually
 * changes the volume or the mute state, and that the clamped volume stays within 0 to 1.
 */
#include "ads/engine/public/ZADMobileAds.h"

#include "ads/signals/ZADApplication.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(ZADMobileAdsTest, OnlyRealChangesOfTheVolumeArePosted) {
    TaskEnvironment environment;
    auto mobileAds = ZADMobileAds::sharedInstance();
    int posted = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        ZADMobileAdsApplicationVolumeDidChangeNotification, mobileAds, nullptr,
        [&](const NSNotification&) { ++posted; });
    // Setting 1.0 posts nothing, so the test expects 1.0 to be the starting volume. Repeating 0.5
    // likewise posts only once.
    mobileAds->setApplicationVolume(1.0f);
    EXPECT_EQ(posted, 0);
    mobileAds->setApplicationVolume(0.5f);
    mobileAds->setApplicationVolume(0.5f);
    EXPECT_EQ(posted, 1);
    mobileAds->setApplicationMuted(true);
    EXPECT_EQ(posted, 2);
    // Each pair is a value set and the clamped value read back. 1.5 becomes 1.0, -0.5 becomes 0.0,
    // and 0.25 stays as it is.
    for (auto [volume, clamped] :
         {std::pair{1.5f, 1.0f}, std::pair{-0.5f, 0.0f}, std::pair{0.25f, 0.25f}}) {
        mobileAds->setApplicationVolume(volume);
        EXPECT_EQ(mobileAds->clampedApplicationVolume(), clamped);
    }
    // The block captures the local counter by reference, so the observer must be removed before
    // the test returns.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

} // namespace
