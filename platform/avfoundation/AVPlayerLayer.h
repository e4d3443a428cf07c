// A layer that shows its player's current picture, scaled into its bounds as its video
// gravity says (aspect fit by default); nothing before the player has a picture. Every
// screenshot paints every layer, so a shot shows the picture of that moment.
#pragma once

#include "platform/quartzcore/CALayer.h"

#include <memory>
#include <string>

class AVPlayer;

inline constexpr const char* AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline constexpr const char* AVLayerVideoGravityResizeAspectFill =
    "AVLayerVideoGravityResizeAspectFill";
inline constexpr const char* AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

class AVPlayerLayer : public CALayer {
    NS_OBJECT(AVPlayerLayer)
public:
    static std::shared_ptr<AVPlayerLayer> playerLayerWithPlayer(std::shared_ptr<AVPlayer> player);

    const std::shared_ptr<AVPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<AVPlayer> player) { player_ = std::move(player); }
    const std::string& videoGravity() const { return videoGravity_; }
    void setVideoGravity(std::string gravity) { videoGravity_ = std::move(gravity); }
    // Where the picture lands in the layer's bounds; the zero rectangle without one.
    CGRect videoRect() const;

    void drawInContext(const CGContextRef& context) const override;

private:
    AVPlayerLayer() = default;

    std::shared_ptr<AVPlayer> player_;
    std::string videoGravity_ = AVLayerVideoGravityResizeAspect;
};
