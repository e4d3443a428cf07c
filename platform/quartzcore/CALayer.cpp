/*
 * Implements a layer's place in a tree, its animation bookkeeping and its presentation copy. A
 * parent holds its sublayers strongly and each child holds its parent weakly, so inserting a layer
 * first detaches it from any old parent. Each animation added under a key gets a main run loop
 * timer for its end. finishAnimation is the one path that cancels that timer, drops the entry when
 * due and tells the delegate, whether the animation ran out, was replaced or was removed.
 * needsDisplayForKey, asked with the key path of basic and keyframe animations, decides both the
 * repaint requests and whether presentationLayer makes a copy.
 */
#include "platform/quartzcore/CALayer.h"

#include "platform/base/ClassRegistry.h"
#include "platform/base/NSRunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/quartzcore/CAAnimation.h"
#include "platform/quartzcore/CABasicAnimation.h"
#include "platform/quartzcore/CAKeyframeAnimation.h"

#include <algorithm>

void CALayer::setTransform(const CATransform3D& transform) {
    transform_ = transform;
    // The observer is empty on a free-standing layer, so only a view's own layer reports the
    // change.
    if (transformObserver_) {
        transformObserver_(transform);
    }
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) {
    insertSublayerAtIndex(layer, sublayers_.size());
}

void CALayer::insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, size_t index) {
    // A null layer, or the layer itself, is ignored, so a layer never becomes its own sublayer.
    if (!layer || layer.get() == this) {
        return;
    }
    // Detaching first keeps a layer in at most one sublayer list, and re-adding moves it. For
    // example, with [A, B, C], addSublayer(A) passes index 3, A is removed to leave [B, C], min(3,
    // 2) is 2, and the result is [B, C, A].
    layer->removeFromSuperlayer();
    layer->superlayer_ = self<CALayer>();
    sublayers_.insert(sublayers_.begin() +
                          static_cast<std::ptrdiff_t>(std::min(index, sublayers_.size())),
                      layer);
}

void CALayer::removeFromSuperlayer() {
    if (auto parent = superlayer()) {
        std::erase_if(parent->sublayers_, [this](const auto& l) { return l.get() == this; });
    }
    superlayer_.reset();
}

void CALayer::addAnimationForKey(const std::shared_ptr<CAAnimation>& animation,
                                 const std::string& key) {
    if (!animation) {
        return;
    }
    // An animation under the same key replaces the running one, which stops unfinished.
    if (auto running = animationForKey(key)) {
        // The replaced animation's timer is cancelled and its delegate hears a stop with finished
        // false, before the new one's delegate hears a start.
        finishAnimation(key, running, false);
    }
    animations_[key] = animation;
    if (repaintsFor(*animation)) {
        setNeedsDisplay();
    }
    if (auto delegate = animation->delegate()) {
        delegate->animationDidStart(animation);
    }
    // The timer holds the layer only weakly, so a pending timer does not keep a layer alive, and a
    // timer firing after the layer is gone does nothing.
    std::weak_ptr<CALayer> weak = self<CALayer>();
    double ends = animation->beginTimeOffset() + animation->activeDuration();
    animationTimers_[key] = NSRunLoop::mainRunLoop().addTimer(ends, [weak, key, animation] {
        if (auto layer = weak.lock()) {
            // The timer's own entry is erased first, so finishAnimation finds no timer to cancel
            // for the one already firing.
            layer->animationTimers_.erase(key);
            layer->finishAnimation(key, animation, true);
        }
    });
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
    auto found = animations_.find(key);
    return found == animations_.end() ? nullptr : found->second;
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, animation] : animations_) {
        keys.push_back(key);
    }
    return keys;
}

void CALayer::removeAnimationForKey(const std::string& key) {
    if (auto animation = animationForKey(key)) {
        finishAnimation(key, animation, false);
    }
}

void CALayer::removeAllAnimations() {
    // The keys are copied before the loop, because each removal erases from animations_ while the
    // loop runs.
    for (const auto& key : animationKeys()) {
        removeAnimationForKey(key);
    }
}

void CALayer::finishAnimation(const std::string& key, const std::shared_ptr<CAAnimation>& animation,
                              bool finished) {
    auto timer = animationTimers_.find(key);
    if (timer != animationTimers_.end()) {
        NSRunLoop::mainRunLoop().cancelTimer(timer->second);
        animationTimers_.erase(timer);
    }
    auto found = animations_.find(key);
    // A finished animation that is not removed on completion stays recorded under its key, but its
    // delegate is still told it stopped.
    bool current = found != animations_.end() && found->second == animation;
    if (current && (!finished || animation->isRemovedOnCompletion())) {
        animations_.erase(found);
        // The last frame is the model's again.
        if (repaintsFor(*animation)) {
            setNeedsDisplay();
        }
    }
    if (auto delegate = animation->delegate()) {
        delegate->animationDidStop(animation, finished);
    }
}

void CALayer::drawInContext(const CGContextRef& context) const {
    if (context && backgroundColor_) {
        CGContextSetFillColorWithColor(context, *backgroundColor_);
        CGContextFillRect(context, bounds());
    }
}

bool CALayer::needsDisplayForKey(const std::string&) const {
    return false;
}

void CALayer::initWithLayer(const CALayer& layer) {
    frame_ = layer.frame_;
    transform_ = layer.transform_;
    cornerRadius_ = layer.cornerRadius_;
    masksToBounds_ = layer.masksToBounds_;
    borderWidth_ = layer.borderWidth_;
    borderColor_ = layer.borderColor_;
    backgroundColor_ = layer.backgroundColor_;
    opacity_ = layer.opacity_;
    hidden_ = layer.hidden_;
    shadowColor_ = layer.shadowColor_;
    shadowOpacity_ = layer.shadowOpacity_;
    shadowOffset_ = layer.shadowOffset_;
    shadowRadius_ = layer.shadowRadius_;
    shadowPath_ = layer.shadowPath_;
}

bool CALayer::repaintsFor(const CAAnimation& animation) const {
    // Only basic and keyframe animations carry a key path here; any other kind never causes a
    // repaint.
    if (const auto* basic = dynamic_cast<const CABasicAnimation*>(&animation)) {
        return needsDisplayForKey(basic->keyPath());
    }
    if (const auto* keyframe = dynamic_cast<const CAKeyframeAnimation*>(&animation)) {
        return needsDisplayForKey(keyframe->keyPath());
    }
    return false;
}

std::shared_ptr<const CALayer> CALayer::presentationLayer() const {
    auto self = this->self<CALayer>();
    const bool animating =
        std::any_of(animations_.begin(), animations_.end(),
                    [this](const auto& entry) { return repaintsFor(*entry.second); });
    if (!animating) {
        return self;
    }
    // A class the registry does not know shows itself, as it could not be copied.
    const Class* cls = ClassRegistry::shared().classNamed(className());
    // The copy is made from the registry's class, so a subclass's initWithLayer override runs and
    // can copy its own properties.
    auto copy = std::dynamic_pointer_cast<CALayer>(cls ? cls->alloc() : nullptr);
    if (!copy) {
        return self;
    }
    copy->initWithLayer(*this);
    return copy;
}
