#include "platform/avfoundation/AVPlayerLayer.h"

#include "platform/avfoundation/AVPlayer.h"
#include "platform/graphics/CGContext.h"

#include <algorithm>

std::shared_ptr<AVPlayerLayer>
AVPlayerLayer::playerLayerWithPlayer(std::shared_ptr<AVPlayer> player) {
    auto layer = make<AVPlayerLayer>();
    layer->player_ = std::move(player);
    return layer;
}

CGRect AVPlayerLayer::videoRect() const {
    CGImageRef frame = player_ ? player_->currentFrame() : nullptr;
    const CGRect bounds = this->bounds();
    if (!frame || bounds.size.width <= 0 || bounds.size.height <= 0) {
        return CGRectZero;
    }
    // The picture's own size is its natural size: the pixels' aspect ratio is square once
    // decoded for painting.
    const double width = frame->width();
    const double height = frame->height();
    if (videoGravity_ == AVLayerVideoGravityResize) {
        return bounds;
    }
    const double fit = videoGravity_ == AVLayerVideoGravityResizeAspectFill
                           ? std::max(bounds.size.width / width, bounds.size.height / height)
                           : std::min(bounds.size.width / width, bounds.size.height / height);
    const CGSize size = CGSizeMake(width * fit, height * fit);
    return CGRectMake((bounds.size.width - size.width) / 2, (bounds.size.height - size.height) / 2,
                      size.width, size.height);
}

void AVPlayerLayer::drawInContext(const CGContextRef& context) const {
    CALayer::drawInContext(context);
    CGImageRef frame = player_ ? player_->currentFrame() : nullptr;
    const CGRect rect = videoRect();
    if (!frame || CGRectIsEmpty(rect)) {
        return;
    }
    CGContextSaveGState(context);
    // Aspect fill spills past the bounds: the layer shows only what lies inside them.
    CGContextClipToRect(context, bounds());
    // Images land with their top row at the rectangle's maximum y: in this y-down context
    // the rectangle is flipped about its own middle first.
    CGContextTranslateCTM(context, rect.origin.x, rect.origin.y + rect.size.height);
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, CGRectMake(0, 0, rect.size.width, rect.size.height), frame);
    CGContextRestoreGState(context);
}
