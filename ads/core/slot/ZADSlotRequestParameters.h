// The parameters of a slot's ask for its ad URL, as a pure function of what the slot, its
// owner, the application and the settings say when the core controller asks: the loading
// request's own (with the device's and the network's), the statistics of the application,
// the slot and earlier ads ("quality_signals"), the unit, the sizes and format, where the
// owner stands, the request id, the server's switches, the device's last position and
// whether crashes are reported.
//
// The slot gathers the inputs (and keeps the earlier ads' statistics it sends); the owner
// is asked for its sizes and frames only for a banner, and for its sizes only when the
// banner is not fluid.
#pragma once

#include "ads/core/public/ZADAdSize.h"
#include "platform/foundation/PlistValue.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSValue;

class ZADSlotRequestParameters {
public:
    struct Inputs {
        // The loading request's, with the device's and the network's; none without one.
        PlistValue::Dictionary requestParameters;
        std::optional<PlistValue::Dictionary> mediationExtras;
        // The statistics: "app", "slots" and "ads" of the quality signals; empty ones are
        // left out.
        PlistValue::Dictionary applicationStatistics;
        PlistValue::Dictionary slotStatistics;
        PlistValue::Array adStatistics;
        std::string adUnitID;
        bool interstitial = false;
        ZADAdSize adSize{};
        // The owner's answers, and the ad view's own frame for what it does not answer.
        std::optional<std::vector<std::shared_ptr<NSValue>>> validAdSizes;
        std::optional<CGRect> ownerFrame;
        std::optional<CGRect> ownerBounds;
        CGRect adViewFrame{};
        CGRect adViewBounds{};
        std::optional<PlistValue::Dictionary> adPosition;
        std::optional<PlistValue::Dictionary> viewHierarchy;
        std::string requestID;
        bool manualImpressions = false;
        // The correlator's value; 0 (none) is not sent.
        uint32_t correlationID = 0;
        // Someone handles the in-app purchases of the slot's ads.
        bool inAppPurchaseDelegate = false;
        std::optional<std::string> token;
        // The settings as stored ("/zivido/ads/..."): null when unset.
        PlistValue useHTTPS;
        PlistValue contentFingerprint;
        PlistValue experiments;
        std::string prefetchEnabled;
        // The dictionary form of the location service's last position.
        std::optional<PlistValue::Dictionary> location;
        // Whether the engine's crashes are reported: the server hears only when they are not.
        bool crashReportingEnabled = true;
    };

    static PlistValue::Dictionary parametersWithInputs(const Inputs& inputs);
    // "320x50|300x250": the valid sizes resolved for this screen; others are skipped.
    static std::string
    multipleAdSizeParameterFromSizes(const std::vector<std::shared_ptr<NSValue>>& sizes);
    // Whether the size an ad's response announces is one of the valid sizes the slot asked
    // with (equal in width, height and flags); others among them are skipped.
    static bool
    validateAdResponseWithAdSizeAndValidAdSizes(ZADAdSize adSize,
                                                const std::vector<std::shared_ptr<NSValue>>& sizes);
};
