// The pictures the engine carries inside the program, made once on first use and kept:
// the close mark of full-screen ads (25 pixels square, 50 on denser screens) and the in-app
// browser's back and forward arrows (27, and 54 on denser screens), drawn by our picture
// generator and kept as Base64 PNG text, and a transparent picture for an invisible close
// area. Main thread.
#pragma once

#include "platform/base/NSObject.h"

#include <memory>
#include <string>

class UIImage;

class ZADIntrinsicImages : public NSObject {
    NS_OBJECT(ZADIntrinsicImages)
public:
    static std::shared_ptr<ZADIntrinsicImages> sharedInstance();

    std::shared_ptr<UIImage> closeButton();
    std::shared_ptr<UIImage> browserBackButton();
    std::shared_ptr<UIImage> browserForwardButton();
    // 10 by 10 points at the screen's scale, nothing drawn.
    std::shared_ptr<UIImage> transparentImage();

    // The 1x picture on a screen of density 1, else the 2x one.
    static const char* chooseImageOrDoubleDensityImage(const char* image, const char* doubleImage);
    // A picture at the screen's density from Base64 PNG text; null when it does not decode.
    static std::shared_ptr<UIImage> imageWithBase64EncodedString(const std::string& text);

private:
    ZADIntrinsicImages() = default;

    std::shared_ptr<UIImage> closeButton_;
    std::shared_ptr<UIImage> browserBackButton_;
    std::shared_ptr<UIImage> browserForwardButton_;
    std::shared_ptr<UIImage> transparentImage_;
};
