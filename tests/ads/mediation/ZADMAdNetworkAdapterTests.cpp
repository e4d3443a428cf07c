// Adapter discovery on the class registry: which names count as present adapters (a
// subclass of one does; a reward-only class, an unknown name and a plain class do not), the
// two class tests the configuration's choice rests on, and the application's list of
// available adapters that every request carries as "adapters".
#include "ads/core/public/ZADRequest.h"
#include "ads/mediation/ZADMAdNetworkAdapter.h"
#include "ads/signals/ZADApplication.h"
#include "platform/base/ClassRegistry.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/mediation/ScriptedAdapter.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace {

// Each test gets a fresh TaskEnvironment and TestHome, built before the body runs and destroyed
// after it in reverse member order.
class AdapterDiscoveryTest : public ::testing::Test {
protected:
    TaskEnvironment environment;
    TestHome home;
};

TEST_F(AdapterDiscoveryTest, OnlyRegisteredClassesConformingToTheAdapterInterfaceArePresent) {
    // Seven names go in and three come back. The old-API adapter counts as present even though it
    // fails the current-API test below. The reward-only class passes both class tests and is still
    // dropped, so presence rests on more than those two tests.
    EXPECT_THAT(
        ZADMAdNetworkAdapter::availableAdapterNamesInSet(
            {ScriptedAdapter::kFill, ScriptedAdapter::kFillSubclass, ScriptedAdapter::kRewardOnly,
             ScriptedAdapter::kOldAPI, ScriptedAdapter::kInterstitialAnswerer, "ZADMAbsentAdapter",
             "ZADMAdNetworkConnector"}),
        UnorderedElementsAre(ScriptedAdapter::kFill, ScriptedAdapter::kFillSubclass,
                             ScriptedAdapter::kOldAPI));
}

TEST_F(AdapterDiscoveryTest, TheClassTestsTellAdaptersAndTheirInterfaces) {
    struct Case {
        const char* name;
        bool adapterClass;
        bool currentAPI;
    };
    // Each row gives a registered class and the answers it must get from the two class tests. The
    // fill subclass matches its parent on both, and the interstitial answerer shows that speaking
    // the current API does not make a class an adapter class.
    const Case cases[] = {
        {ScriptedAdapter::kFill, true, true},
        {ScriptedAdapter::kFillSubclass, true, true},
        {ScriptedAdapter::kRewardOnly, true, true},
        {ScriptedAdapter::kOldAPI, true, false},
        {ScriptedAdapter::kInterstitialAnswerer, false, true},
        {"ZADMAdNetworkConnector", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Class* cls = NSClassFromString(c.name);
        // The dereference below needs a registered class, so an unknown name stops the whole test
        // here instead of crashing.
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(ZADMAdNetworkAdapter::classIsAdapterClass(*cls), c.adapterClass);
        EXPECT_EQ(ZADMAdNetworkAdapter::classImplementsCurrentAdapterAPI(*cls), c.currentAPI);
    }
}

TEST_F(AdapterDiscoveryTest, RequestsCarryThePresentAdaptersOnlyOnceTheServerNamedCandidates) {
    auto application = ZADApplication::sharedInstance();
    // Until the application has been given candidate names, a request carries no "adapters" key at
    // all, not even an empty array.
    EXPECT_FALSE(ZADRequest::request()->parameters().contains("adapters"));

    // The candidate string tolerates a space after a comma and repeats the fill adapter. The
    // resulting list keeps fill once and drops the absent name and the reward-only class.
    application->updateAvailableAdapterNamesWithPotentialAdapterNames(
        "ZADMScriptedFillAdapter, ZADMAbsentAdapter,ZADMScriptedRewardOnlyAdapter,"
        "ZADMScriptedFillAdapter");
    const auto names = application->availableAdapterNames();
    ASSERT_TRUE(names);
    EXPECT_EQ(std::count(names->begin(), names->end(), ScriptedAdapter::kFill), 1);
    EXPECT_THAT(*names, Not(Contains("ZADMAbsentAdapter")));
    EXPECT_THAT(*names, Not(Contains(ScriptedAdapter::kRewardOnly)));
    // A request built after the update reads the application's current list and carries it as an
    // array of strings under "adapters".
    const auto parameters = ZADRequest::request()->parameters();
    ASSERT_TRUE(parameters.contains("adapters"));
    ASSERT_TRUE(parameters.at("adapters").array());
    EXPECT_THAT(*parameters.at("adapters").array(), Contains(PlistValue(ScriptedAdapter::kFill)));

    // The built-ins are always candidates: present ones stay even without a server list.
    ClassRegistry::shared().registerClass(
        Class{"ZADMAdapterHTML", ScriptedAdapter::kFill, nullptr, {}, nullptr});
    // With no server list only the built-ins are candidates. The fill adapter, named before only
    // by the earlier server string, disappears, so each update replaces the list rather than
    // adding to it.
    application->updateAvailableAdapterNamesWithPotentialAdapterNames(std::nullopt);
    ASSERT_TRUE(application->availableAdapterNames());
    EXPECT_THAT(*application->availableAdapterNames(), Contains("ZADMAdapterHTML"));
    EXPECT_THAT(*application->availableAdapterNames(), Not(Contains(ScriptedAdapter::kFill)));
}

} // namespace
