/*
 * Helpers for the editor's Core Image work. A filter is set up over a picture with its defaults,
 * and a filter's output or an image region is drawn into a UIImage through a new context each
 * time. renderThenAnswer runs a render on the default global queue and hands its result, or an
 * error, back on the main queue.
 */
#include "editor/PECoreImageRender.h"

#include "platform/coreimage/CIContext.h"
#include "platform/coreimage/CIFilter.h"
#include "platform/coreimage/CIImage.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/CIImage+UIKitAdditions.h"
#include "platform/uikit/UIImage.h"

namespace PECoreImageRender {

std::shared_ptr<CIFilter> filterForImage(const std::string& name,
                                         const std::shared_ptr<UIImage>& image) {
    // The UIImage is turned into a CIImage and passed to the overload below, so both overloads
    // share its null handling.
    return filterForImage(name, UIKitAdditions::initWithImage(image));
}

std::shared_ptr<CIFilter> filterForImage(const std::string& name,
                                         const std::shared_ptr<CIImage>& input) {
    // Without an input image, no filter is looked up and null is returned. A null from the lookup
    // likewise skips the setup.
    auto filter = input ? CIFilter::filterWithName(name) : nullptr;
    if (filter) {
        // Defaults are set first, then the input image, so callers only set the parameters they
        // change.
        filter->setDefaults();
        filter->setValueForKey(input, kCIInputImageKey);
    }
    return filter;
}

std::shared_ptr<UIImage> renderedImage(const CIFilter& filter) {
    auto output = filter.outputImage();
    if (!output) {
        return nullptr;
    }
    auto context = CIContext::contextWithOptions({.useSoftwareRenderer = false});
    return UIImage::imageWithCGImage(context->createCGImageFromRect(output, output->extent()));
}

std::shared_ptr<UIImage> renderedImage(const std::shared_ptr<CIImage>& image, const CGRect& region,
                                       const std::string& who) {
    auto context = CIContext::contextWithOptions({.useSoftwareRenderer = false});
    // A null image skips rendering. Both that case and a failed render log who asked and return
    // null.
    auto bitmap = image ? context->createCGImageFromRect(image, region) : nullptr;
    if (!bitmap) {
        NSLog("%@: the picture could not be rendered", who);
        return nullptr;
    }
    return UIImage::imageWithCGImage(bitmap);
}

std::shared_ptr<NSError> failure(const std::string& domain, const PEToolMessage& what) {
    return NSError::errorWithDomainCodeUserInfo(domain, 1,
                                                {{NSLocalizedDescriptionKey, what.text()}});
}

std::shared_ptr<DispatchQueue> backgroundQueue() {
    return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
}

void renderThenAnswer(Render render, Answer answer, const std::string& domain,
                      const PEToolMessage& what) {
    dispatch_async(backgroundQueue(),
                   [render = std::move(render), answer = std::move(answer), domain, what] {
                       auto result = render();
                       // The answer always runs on the main queue, and its third argument is
                       // always null. A null result becomes an error with code 1, built from the
                       // domain and the message.
                       dispatch_async(dispatch_get_main_queue(), [result, answer, domain, what] {
                           if (!result) {
                               answer(nullptr, failure(domain, what), nullptr);
                               return;
                           }
                           answer(result, nullptr, nullptr);
                       });
                   });
}

} // namespace PECoreImageRender
