// The parameters of a slot's ask for its ad URL as a pure function of its inputs: what
// each input adds, what an empty or unset one leaves out, and which input wins where two
// name the same key.
#include "ads/core/slot/ZADSlotRequestParameters.h"

#include "platform/graphics/NSValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Dictionary = PlistValue::Dictionary;
using Inputs = ZADSlotRequestParameters::Inputs;

// Builds the dictionary form that `ad_frame` and `ad_bounds` are compared against: the x, y, w and
// h keys.
PlistValue rectangle(double x, double y, double w, double h) {
    return PlistValue(Dictionary{{"x", x}, {"y", y}, {"w", w}, {"h", h}});
}

// A 320x50 banner of "unit-1" in a 320x50 ad view at (0, 0), nothing else said.
Inputs banner() {
    // Every case starts from this banner. The ad view frame and bounds are both 320x50 at the
    // origin, which gives the default `ad_frame` and `ad_bounds`.
    Inputs inputs;
    inputs.adUnitID = "unit-1";
    inputs.adSize = ZADAdSizeMakeFromSize(CGSizeMake(320, 50));
    inputs.adViewFrame = CGRectMake(0, 0, 320, 50);
    inputs.adViewBounds = CGRectMake(0, 0, 320, 50);
    return inputs;
}

// Each row applies its change to a fresh banner. It then checks two things: each key in `present`
// has exactly that value, and each key in `absent` is missing. Keys in neither list are not
// checked.
TEST(SlotRequestParametersTest, EachInputAddsItsKeysAndOnlyThose) {
    struct Case {
        std::string name;
        std::function<void(Inputs&)> change;
        Dictionary present;
        std::vector<std::string> absent;
    };
    // The first row is the baseline. Even with `useHTTPS` left unset, `force_https` is sent as
    // "1".
    const Case cases[] = {
        {"a banner with nothing else said",
         [](Inputs&) {},
         {{"slotname", "unit-1"},
          {"ad_frame", rectangle(0, 0, 320, 50)},
          {"ad_bounds", rectangle(0, 0, 320, 50)},
          {"force_https", "1"}},
         {"quality_signals", "format", "sz", "smart_w", "request_id", "ad_pos", "d_imp_hdr",
          "content_info", "pan", "view_hierarchy", "eid", "_forcePrefetch", "uule", "cre",
          "correlation_id", "iap_set"}},
        {"a correlator's value, as a number, over the request's own",
         [](Inputs& in) {
             // The request's own `correlation_id` is a string. The row expects the correlator's
             // unsigned value, as a number, to replace it.
             in.requestParameters = {{"correlation_id", "theirs"}};
             in.correlationID = 4294967294u;
         },
         {{"correlation_id", 4294967294u}},
         {}},
        {"someone handles in-app purchases",
         [](Inputs& in) { in.inAppPurchaseDelegate = true; },
         {{"iap_set", "1"}},
         {}},
        {"the request's own parameters, the slot's keys winning",
         [](Inputs& in) {
             // The request's own keys are merged in, but where they clash with one the slot sets,
             // such as `slotname`, the slot's value is kept.
             in.requestParameters = {{"js", "sdk-1"}, {"slotname", "theirs"}};
         },
         {{"js", "sdk-1"}, {"slotname", "unit-1"}},
         {}},
        {"the statistics, each under its key",
         [](Inputs& in) {
             // Each statistic source lands in `quality_signals` under its own key: app, slots,
             // request and ads. The ad statistics stay an array.
             in.applicationStatistics = {{"seq_num", 3}};
             in.slotStatistics = {{"unit-1", Dictionary{{"n", 1}}}};
             in.mediationExtras = Dictionary{{"m", "1"}};
             in.adStatistics = {Dictionary{{"viewed", "3"}}};
         },
         {{"quality_signals", Dictionary{{"app", Dictionary{{"seq_num", 3}}},
                                         {"slots", Dictionary{{"unit-1", Dictionary{{"n", 1}}}}},
                                         {"request", Dictionary{{"m", "1"}}},
                                         {"ads", PlistValue::Array{Dictionary{{"viewed", "3"}}}}}}},
         {}},
        {"empty statistics and extras send no signals",
         [](Inputs& in) { in.mediationExtras = Dictionary{}; },
         {},
         {"quality_signals"}},
        {"no unit, no name", [](Inputs& in) { in.adUnitID.clear(); }, {}, {"slotname"}},
        {"an interstitial names its format and no frame",
         [](Inputs& in) {
             // An interstitial sends `format` as "interstitial_mb" and omits `sz` even though a
             // valid size is listed. It also sends neither frame.
             in.interstitial = true;
             in.validAdSizes = std::vector{ZADAdSizeToValue(kZADAdSizeBanner)};
         },
         {{"format", "interstitial_mb"}},
         {"sz", "fluid", "ad_frame", "ad_bounds"}},
        {"a fluid banner",
         [](Inputs& in) { in.adSize = kZADAdSizeFluid; },
         {{"format", "320x50_mb"}, {"fluid", "height"}, {"ad_frame", rectangle(0, 0, 320, 50)}},
         {"sz"}},
        {"the owner's sizes and frames win over the ad view's",
         [](Inputs& in) {
             // The two valid sizes are joined in order with "|" to give `sz`. The owner's frame
             // and bounds replace the ad view's, and no `format` is sent here.
             in.validAdSizes = std::vector{ZADAdSizeToValue(kZADAdSizeBanner),
                                           ZADAdSizeToValue(kZADAdSizeMediumRectangle)};
             in.ownerFrame = CGRectMake(10, 20, 320, 50);
             in.ownerBounds = CGRectMake(0, 0, 300, 250);
         },
         {{"sz", "320x50|300x250"},
          {"ad_frame", rectangle(10, 20, 320, 50)},
          {"ad_bounds", rectangle(0, 0, 300, 250)}},
         {"format"}},
        {"an owner listing no valid size sends none",
         [](Inputs& in) { in.validAdSizes = std::vector{ZADAdSizeToValue(kZADAdSizeInvalid)}; },
         {},
         {"sz"}},
        {"a smart banner",
         [](Inputs& in) { in.adSize = kZADAdSizeSmartBannerPortrait; },
         {{"smart_w", "full"}, {"smart_h", "auto"}},
         {}},
        {"a full-width banner",
         [](Inputs& in) { in.adSize = ZADAdSizeMakeFullWidth(90); },
         {{"smart_w", "full"}},
         {"smart_h"}},
        {"where the owner stands, the request id, manual impressions, the view hierarchy",
         [](Inputs& in) {
             // Each of these four inputs maps straight to one key. The manual-impressions flag is
             // sent as `d_imp_hdr` "1".
             in.adPosition = Dictionary{{"x", 1}};
             in.requestID = "7";
             in.manualImpressions = true;
             in.viewHierarchy = Dictionary{{"depth", 2}};
         },
         {{"ad_pos", Dictionary{{"x", 1}}},
          {"request_id", "7"},
          {"d_imp_hdr", "1"},
          {"view_hierarchy", Dictionary{{"depth", 2}}}},
         {}},
        {"HTTPS switched off",
         [](Inputs& in) { in.useHTTPS = PlistValue(false); },
         {},
         {"force_https"}},
        {"a token forces HTTPS all the same",
         [](Inputs& in) {
             // A token turns `force_https` back to "1" despite `useHTTPS` being false. The token
             // itself travels inside `pan`.
             in.useHTTPS = PlistValue(false);
             in.token = "t";
         },
         {{"pan", Dictionary{{"token", "t"}}}, {"force_https", "1"}},
         {}},
        {"the server's switches as text",
         [](Inputs& in) {
             // Text values are passed through. The fingerprint is wrapped together with `v` 1, and
             // a prefetch value of "true" becomes `_forcePrefetch` "1".
             in.contentFingerprint = PlistValue("f00d");
             in.experiments = PlistValue("31,32");
             in.prefetchEnabled = "true";
         },
         {{"content_info", Dictionary{{"fingerprint", "f00d"}, {"v", 1}}},
          {"eid", "31,32"},
          {"_forcePrefetch", "1"}},
         {}},
        {"the server's switches not as text",
         [](Inputs& in) {
             // Numbers in place of text, and a prefetch value of "no", drop all three keys rather
             // than sending them converted.
             in.contentFingerprint = PlistValue(12);
             in.experiments = PlistValue(31);
             in.prefetchEnabled = "no";
         },
         {},
         {"content_info", "eid", "_forcePrefetch"}},
        {"the device's last position replaces the one the publisher gave",
         [](Inputs& in) {
             // The device location replaces the publisher's `uule` as a whole. The publisher's
             // `lat` 1 is not merged in.
             in.requestParameters = {{"uule", Dictionary{{"lat", 1}}}};
             in.location = Dictionary{{"lat", 375000000}, {"long", -1222500000}};
         },
         {{"uule", Dictionary{{"lat", 375000000}, {"long", -1222500000}}}},
         {}},
        {"without a position of the device the publisher's stays",
         [](Inputs& in) {
             // With no device location, the publisher's `uule` is passed on unchanged.
             in.requestParameters = {{"uule", Dictionary{{"lat", 1}}}};
         },
         {{"uule", Dictionary{{"lat", 1}}}},
         {}},
        {"crash reporting off",
         [](Inputs& in) { in.crashReportingEnabled = false; },
         {{"cre", "0"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh banner for each row keeps one row's change from leaking into the next.
        Inputs inputs = banner();
        c.change(inputs);
        const Dictionary parameters = ZADSlotRequestParameters::parametersWithInputs(inputs);
        for (const auto& [key, value] : c.present) {
            const auto found = parameters.find(key);
            // ASSERT returns from the whole test, so a missing key also skips the remaining rows.
            // The key is streamed to name it.
            ASSERT_NE(found, parameters.end()) << key;
            EXPECT_EQ(found->second, value) << key;
        }
        for (const auto& key : c.absent) {
            // Absence is checked by key alone, whatever value might have been expected.
            EXPECT_FALSE(parameters.contains(key)) << key;
        }
    }
}

TEST(SlotRequestParametersTest, MultipleSizesJoinTheValidOnesInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<NSValue>> sizes;
        std::string joined;
    };
    // An empty list gives an empty string. For the mixed list, the invalid size and the value that
    // is not a size (a transform) are skipped, leaving "728x90|300x250" out of order? No: the
    // valid ones keep their order, giving "728x90|320x50".
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {ZADAdSizeToValue(kZADAdSizeMediumRectangle)}, "300x250"},
        {"invalid ones and other values skipped",
         {ZADAdSizeToValue(kZADAdSizeLeaderboard), ZADAdSizeToValue(kZADAdSizeInvalid),
          NSValue::valueWithCGAffineTransform(CGAffineTransformIdentity),
          ZADAdSizeToValue(kZADAdSizeBanner)},
         "728x90|320x50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A static helper that takes raw values, so it can be tested without building inputs.
        EXPECT_EQ(ZADSlotRequestParameters::multipleAdSizeParameterFromSizes(c.sizes), c.joined);
    }
}

} // namespace
