// Mediation ping URLs from their templates: every "@gw_...@" macro with its value, values
// URL-escaped so that none can end its parameter or form a macro of its own, a missing
// value leaving its macro; and the sending of a template list (the default when there is
// none, nothing for an empty one, a fresh sequence number per URL, qdata "" when missing).
#include "ads/base/public/ZADAdServer.h"
#include "ads/core/public/ZADRequest.h"
#include "ads/mediation/ZADClickTrackerCollection+Mediation.h"
#include "ads/mediation/ZADMUtilities.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADClickTrackerCollection.h"
#include "ads/signals/ZADSession.h"
#include "platform/foundation/NSURL.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A loopback HTTP server records the target of each GET whose path begins with /m and a digit,
// answering 204. The ad server base URL points at it, so built-in templates resolve to it too.
class MediationPingTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get(R"(/(m\d)/.*)",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                // The handler runs on the server's thread while the test reads
                                // hits on its own, hence the lock on both sides.
                                std::lock_guard lock(hitsLock);
                                hits.push_back(request.target);
                                response.status = 204;
                            });
        ASSERT_TRUE(server.start());
        // Pointing the base URL here is what makes the built-in templates in a later test start
        // with server.url("").
        ZADAdServer::setBaseURL(server.url(""));
    }

    // Running the task environment until idle lets queued pings go out first. Sorting makes the
    // result independent of send order, and a test's lines[0] relies on that order.
    std::vector<std::string> sent() {
        environment.runUntilIdle();
        std::lock_guard lock(hitsLock);
        auto all = hits;
        std::sort(all.begin(), all.end());
        return all;
    }

    // Fixed values: refresh false, durations "12,3", exit codes "4,0", fill status "alloc-1.0.3".
    // The default template sits under /m0, so a hit on it can be told apart from a listed
    // template's hit.
    void track(const std::optional<PlistValue::Array>& templates,
               const std::optional<std::string>& qdata = std::nullopt) {
        ZADClickTrackerCollectionMediation::
            trackMediationURLsFromTemplatesDefaultTemplateNetworkIDAllocationIDQDataAppKeyRefreshDurationsExitCodesFillStatus(
                *ZADClickTrackerCollection::sharedInstance(), templates,
                server.url("/m0/default?seq=@gw_seqnum@"), "net-1", "alloc-1", qdata, "unit-m",
                false, "12,3", "4,0", "alloc-1.0.3");
    }

    TaskEnvironment environment;
    TestHome home;
    std::mutex hitsLock;
    std::vector<std::string> hits;
    // Declared after hits and hitsLock, so it is destroyed before the members its handler writes
    // to.
    LoopbackServer server;
};

TEST_F(MediationPingTest, EveryMacroIsReplacedByItsEscapedValue) {
    // The template holds every known macro, a literal "@@" in a mail address and an unknown macro.
    // The last two must pass through unchanged.
    const std::string templateText =
        "https://pings.test/p?loc=@gw_adlocid@&q=@gw_qdata@&js=@gw_sdkver@&s=@gw_sessid@"
        "&n=@gw_seqnum@&d=@gw_devid@&nr=@gw_adnetrefresh@&net=@gw_adnetid@&a=@gw_allocid@"
        "&aec=@gw_aec@&adt=@gw_adt@&st=@gw_adnetstatus@&mail=me@@example.test&x=@gw_unknown@";
    // The values contain "/", " ", "&", "=" and "@". Each is percent-escaped, so the qdata's
    // embedded "@gw_adnetid@" becomes "%40gw_adnetid%40" and is never substituted. The device ID
    // comes out empty ("d="), and refresh true gives nr=1.
    auto URL = ZADMUtilities::
        mediationURLFromAdLocationIDAdNetworkRefreshAllocationIDAdNetworkIDQDataSessionIDSequenceNumberExitCodesDurationsFillStatus(
            templateText, "pub/unit 1", true, "alloc&1", "net=1", "q@gw_adnetid@&evil=1", "s-9",
            "17", "4,3,0", "5,10000,20", "a.3.5_b.2.10000");
    ASSERT_TRUE(URL);
    const std::string version = ZADRequest::sdkVersion();
    EXPECT_EQ(
        URL->absoluteString(),
        "https://pings.test/p?loc=pub%2Funit%201&q=q%40gw_adnetid%40%26evil%3D1&js=" + version +
            "&s=s-9&n=17&d=&nr=1&net=net%3D1&a=alloc%261&aec=4%2C3%2C0"
            "&adt=5%2C10000%2C20&st=a.3.5_b.2.10000&mail=me@@example.test&x=@gw_unknown@");
}

// A missing qdata or fill status still clears its macro, giving "q=" and "st=". A missing network
// ID or exit codes leaves its macro in the URL.
TEST_F(MediationPingTest, MissingValuesLeaveTheirMacrosAndAnEmptyResultIsNoURL) {
    auto URL = ZADMUtilities::
        mediationURLFromAdLocationIDAdNetworkRefreshAllocationIDAdNetworkIDQDataSessionIDSequenceNumberExitCodesDurationsFillStatus(
            "https://pings.test/n?q=@gw_qdata@&net=@gw_adnetid@&aec=@gw_aec@&st=@gw_adnetstatus@",
            "unit", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "1",
            std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(URL);
    EXPECT_EQ(URL->absoluteString(), "https://pings.test/n?q=&net=@gw_adnetid@&aec=@gw_aec@&st=");
    // An empty template yields no URL at all.
    EXPECT_FALSE(
        ZADMUtilities::
            mediationURLFromAdLocationIDAdNetworkRefreshAllocationIDAdNetworkIDQDataSessionIDSequenceNumberExitCodesDurationsFillStatus(
                "", "unit", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "1",
                std::nullopt, std::nullopt, std::nullopt));
}

// Three templates: the impression one adds adt and aec to the click one, and the no-fill one drops
// ad_network_id and nr.
TEST_F(MediationPingTest, TheBuiltInTemplatesPointAtTheAdServersPingPaths) {
    const std::string base = server.url("");
    EXPECT_EQ(ZADMUtilities::clickTemplate(),
              base + "/clk?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&ad_network_id=@gw_adnetid@"
                     "&js=@gw_sdkver@&session_id=@gw_sessid@&seq_num=@gw_seqnum@"
                     "&nr=@gw_adnetrefresh@");
    EXPECT_EQ(ZADMUtilities::impressionTemplate(),
              base + "/imp?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&ad_network_id=@gw_adnetid@"
                     "&js=@gw_sdkver@&session_id=@gw_sessid@&seq_num=@gw_seqnum@"
                     "&nr=@gw_adnetrefresh@&adt=@gw_adt@&aec=@gw_aec@");
    EXPECT_EQ(ZADMUtilities::noFillTemplate(),
              base + "/nofill?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&js=@gw_sdkver@"
                     "&session_id=@gw_sessid@&seq_num=@gw_seqnum@&aec=@gw_aec@&adt=@gw_adt@");
}

TEST_F(MediationPingTest, EachTemplateOfAListIsSentWithASequenceNumberOfItsOwn) {
    // The session macro takes the current session's unique ID, so the expected lines read it from
    // the same place.
    const auto session = ZADApplication::sharedInstance()->currentSession()->uniqueID();
    const std::string tail = "?q=@gw_qdata@&s=@gw_sessid@&n=@gw_seqnum@&net=@gw_adnetid@"
                             "&a=@gw_allocid@&aec=@gw_aec@&adt=@gw_adt@&st=@gw_adnetstatus@";
    // The number 42 in the list is not a string and is skipped, which is why only two hits are
    // expected.
    track(PlistValue::Array{PlistValue(server.url("/m1/a" + tail)), PlistValue(42),
                            PlistValue(server.url("/m2/b" + tail))});
    const auto lines = sent();
    ASSERT_EQ(lines.size(), 2u);
    const std::string rest = "&s=" + session;
    // The fixed values from track, escaped: the exit codes "4,0" become aec, and the durations
    // "12,3" become adt.
    const std::string values = "&net=net-1&a=alloc-1&aec=4%2C0&adt=12%2C3&st=alloc-1.0.3";
    // The sequence numbers differ: each URL draws its own.
    const auto number = [&](const std::string& line) {
        const auto at = line.find("&n=") + 3;
        return line.substr(at, line.find('&', at) - at);
    };
    EXPECT_NE(number(lines[0]), number(lines[1]));
    EXPECT_EQ(lines[0], "/m1/a?q=" + rest + "&n=" + number(lines[0]) + values);
    EXPECT_EQ(lines[1], "/m2/b?q=" + rest + "&n=" + number(lines[1]) + values);
}

TEST_F(MediationPingTest, AMissingListSendsTheDefaultAndAnEmptyOneNothing) {
    // An empty list sends nothing, not even the default.
    track(PlistValue::Array{});
    EXPECT_THAT(sent(), IsEmpty());
    // No list at all sends the default template once.
    track(std::nullopt, "qd");
    const auto lines = sent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("/m0/default?seq=")) << lines[0];
}

} // namespace
