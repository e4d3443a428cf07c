/*
 * An image overlay: an image view sized to the picture becomes the content that the base class
 * frames and controls.
 */
#include "editor/tools/overlay/PEOverlayImageView.h"

#include "platform/uikit/UIImageView.h"

void PEOverlayImageView::buildWithImageTool(const std::shared_ptr<UIImage>& image,
                                            const PEImageToolBase& tool) {
    imageView_ = UIImageView::initWithImage(image);
    buildWithContentTool(imageView_, tool);
}
