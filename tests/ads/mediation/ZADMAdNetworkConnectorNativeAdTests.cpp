// The native connector asks only an adapter whose class says its instances answer the
// native request; any other fails the attempt with code 11 and the adapter's name,
// without being asked.
#include "ads/core/public/ZADRequestError.h"
#include "ads/mediation/ZADMAdNetworkConfig.h"
#include "ads/mediation/ZADMAdNetworkConnectorNativeAd.h"
#include "platform/foundation/NSError.h"
#include "tests/support/ads/mediation/ScriptedAdapter.h"
#include "tests/support/ads/mediation/ScriptedNativeAdapter.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A native connector that writes down the failures its attempt reports.
class FailureRecordingNativeConnector : public ZADMAdNetworkConnectorNativeAd {
    NS_OBJECT(FailureRecordingNativeConnector)
public:
    // Builds a one-entry configuration that names only adapterClass and ignores any parse error.
    // It gives the connector no network config and sets up the adapter, so adapter() exists before
    // any request is made.
    static std::shared_ptr<FailureRecordingNativeConnector>
    forAdapter(const std::string& adapterClass) {
        std::shared_ptr<NSError> error;
        auto entry = ZADMAdNetworkConfig::initWithDictionaryError(
            {{"id", PlistValue("n1")},
             {"adapters", PlistValue(PlistValue::Array{PlistValue(adapterClass)})}},
            &error);
        auto connector = make<FailureRecordingNativeConnector>();
        connector->initWithConfigNetworkConfig(nullptr, entry);
        connector->setUpAdapter();
        return connector;
    }
    // Records each reported failure as "domain code description", the exact form the expectations
    // below match against.
    void adapterDidFailAd(ZADMAdNetworkAdapter&, const std::shared_ptr<NSError>& error) override {
        failures.push_back(error->domain() + " " + std::to_string(error->code()) + " " +
                           error->localizedDescription());
    }
    std::vector<std::string> failures;

private:
    // The constructor is private, so forAdapter creates instances through make.
    FailureRecordingNativeConnector() = default;
};

TEST(ZADMAdNetworkConnectorNativeAdTest, OnlyAnAdapterThatAnswersTheNativeRequestIsAsked) {
    // Both scripted adapter types keep made() lists shared across tests. Clearing them first makes
    // made()[0] refer to this test's adapter, and both are cleared again at the end.
    ScriptedAdapter::made().clear();
    ScriptedNativeAdapter::reset();
    // A bare NSObject is enough here: the test checks only whether the native adapter was asked,
    // not what it returns.
    ScriptedNativeAdapter::script() = [] { return std::make_shared<NSObject>(); };
    const std::string domain =
        ZADRequestError::errorWithCode(ZADRequestError::InternalError)->domain();

    auto refused = FailureRecordingNativeConnector::forAdapter(ScriptedAdapter::kFill);
    ASSERT_TRUE(refused->adapter());
    refused->getAdFromAdapterWithType(nullptr);
    EXPECT_THAT(refused->failures,
                ElementsAre(domain +
                            " 11 ZADMScriptedFillAdapter adapter doesn't implement protocol "
                            "for fetching native ad."));
    // The fill adapter was created (one made) but its asked() list is empty, so the refusal
    // happens before any request reaches it.
    ASSERT_EQ(ScriptedAdapter::made().size(), 1u);
    EXPECT_THAT(ScriptedAdapter::made()[0]->asked(), IsEmpty());

    auto asked = FailureRecordingNativeConnector::forAdapter(ScriptedNativeAdapter::kNative);
    asked->getAdFromAdapterWithType(nullptr);
    EXPECT_THAT(asked->failures, IsEmpty());
    ASSERT_EQ(ScriptedNativeAdapter::made().size(), 1u);
    // "native /" is the request the native adapter recorded for a null ad type.
    EXPECT_THAT(ScriptedNativeAdapter::made()[0]->asked(), ElementsAre("native /"));

    ScriptedAdapter::made().clear();
    ScriptedNativeAdapter::reset();
}

} // namespace
