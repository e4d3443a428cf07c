// A picture laid over the edited picture by the emoticon and sticker tools: an overlay
// (moved, turned, scaled and deleted as every overlay is) whose content is the picture,
// scaled never below 0.2.
#pragma once

#include "editor/tools/overlay/PEOverlayView.h"

#include <memory>

class UIImage;
class UIImageView;

class PEOverlayImageView : public PEOverlayView {
    NS_OBJECT(PEOverlayImageView)
public:
    // The smallest scale a handle drag leaves.
    static constexpr double kMinimumScale = 0.2;

    std::shared_ptr<UIImageView> imageView() const { return imageView_; }

protected:
    PEOverlayImageView() = default;

    // The overlay of `image`: frame (0, 0, picture + 2 margins), the picture centred, the
    // controls on its corners, scale 1, no rotation, gestures attached.
    void buildWithImageTool(const std::shared_ptr<UIImage>& image, const PEImageToolBase& tool);
    double minimumScale() const override { return kMinimumScale; }

private:
    std::shared_ptr<UIImageView> imageView_;
};
