// The ad URL adapter end to end against our own ad server on the real engine: a banner
// whose unit answers a mediation configuration naming the adapter is filled through it:
// the core page fetches the network's ad from the server and hands it back ready, the
// adapter's own banner renders it, and the server hears the network's request and the
// fill ping.
#include "ads/core/ZADSlot.h"
#include "tests/adserver/page/MediationOnAdServerTest.h"
#include "tests/support/webkit/MainContextWait.h"

#include <gmock/gmock.h>

namespace {

class AdURLAdapterOnAdServer : public MediationOnAdServerTest {
protected:
    // The hits on that path whose query has that value under that name.
    size_t hitsOn(const std::string& path, const std::string& name, const std::string& value) {
        size_t count = 0;
        for (const auto& hit : server.hits()) {
            if (hit.value("path", "") == path && hit.contains("query") &&
                hit["query"].value(name, "") == value) {
                ++count;
            }
        }
        return count;
    }
};

TEST_F(AdURLAdapterOnAdServer, ABannerIsFilledWithTheAdTheCorePageFetched) {
    startBanner("mediation-ad-url");
    ASSERT_TRUE(turnMainContextUntil([&] { return !delegate->heard.empty(); }));
    EXPECT_THAT(delegate->heard, ::testing::ElementsAre("received"));
    EXPECT_EQ(banner->slot()->wholeSlot()->adNetworkClassName(),
              std::optional<std::string>("ZADMAdURLAdapter"));
    ASSERT_NE(banner->mediatedAdView(), nullptr);
    // The network's request reached the server through the core page, and the fill was told.
    EXPECT_EQ(hitsOn("/ads", "network_id", "ad-url-network"), 1u);
    EXPECT_EQ(hitsOn("/ads", "adapterless_mediation", "1"), 1u);
    EXPECT_TRUE(
        turnMainContextUntil([&] { return hitsOn("/fill", "unit", "mediation-ad-url") == 1; }));
    banner->removeFromSuperview();
}

} // namespace
