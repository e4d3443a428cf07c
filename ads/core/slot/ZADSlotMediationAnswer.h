// A mediation answer: once the response delegate lets it through, it goes to the slot's
// mediation manager (ZADMSlotDelegate), which the mediation layer makes; without one it
// fails as an answer no format mediates. What the owner asks of the mediated ad (a new
// ad type, the winning adapter, a mediated interstitial's presentation) also goes to the
// manager. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

class UIViewController;
class ZADAd;
class ZADAdType;
class ZADSlotAnswerRoad;
struct ZADSlotContext;

class ZADSlotMediationAnswer {
public:
    ZADSlotMediationAnswer(ZADSlotContext& context, ZADSlotAnswerRoad& road)
        : context_(context), road_(road) {}

    void process(const std::shared_ptr<ZADAd>& ad);
    // The ad shown came through mediation.
    bool isMediating() const;
    // Refused (false) when the slot or the new type is an interstitial; else the winning
    // network's answer.
    bool changeAdTypeTo(const std::shared_ptr<ZADAdType>& adType);
    // The winning adapter's class name when mediating, else the engine's own network's.
    std::optional<std::string> adNetworkClassName() const;
    // Only a mediated interstitial is presented this way.
    void presentInterstitialFromRootViewController(const std::shared_ptr<UIViewController>& root);
    // The networks' adapters hear nothing more of this load.
    void cancel();

private:
    ZADSlotContext& context_;
    ZADSlotAnswerRoad& road_;
};
