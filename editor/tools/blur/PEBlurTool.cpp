/*
 * A blur tool that blurs the whole editor picture, or blurs it everywhere except inside a circle
 * or band that the user places with tap, pan, pinch and rotate gestures on a clear view over the
 * image view. Moving the slider blurs a thumbnail on a background queue. Back on the main queue,
 * the result is kept only if no later slider change followed it. buildThumbnailImage then
 * snapshots the geometry into Parameters and combines the sharp and blurred pictures through a
 * drawn mask for the preview. Execution runs the same combination on the full original picture.
 * setup must run before any gesture or slider event, and cleanup sets ended_, which every deferred
 * callback checks first.
 */
#include "editor/tools/blur/PEBlurTool.h"

#include "app/categories/UIDevice+SystemVersion.h"
#include "app/categories/UIView+UIViewx.h"
#include "editor/PECoreImageRender.h"
#include "editor/PEImageEditorTheme.h"
#include "editor/PEImageToolHost.h"
#include "editor/PEPreviewGate.h"
#include "editor/PEToolPanel.h"
#include "editor/PEToolSlider.h"
#include "editor/PEToolbarMenuItem.h"
#include "editor/categories/UIImage+Utility.h"
#include "editor/tools/blur/PEBlurBand.h"
#include "editor/tools/blur/PEBlurCircle.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/WeakAction.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {
// The slider's starting value, on its 0 to 1 range.
constexpr float kDefaultStrength = 0.2f;
// The message handed to execution().run for a failed blur.
constexpr PEToolMessage kBlurFailed{"PEBlurEffect_FailedMessage",
                                    "The picture could not be blurred."};

// Scales origin and size alike, mapping view points to picture pixels; {10, 20, 100, 50} with k =
// 2 gives {20, 40, 200, 100}.
CGRect scaled(const CGRect& rect, double k) {
    return CGRectMake(rect.origin.x * k, rect.origin.y * k, rect.size.width * k,
                      rect.size.height * k);
}

// What a pinch or a turn measures from: the geometry when it began. The gestures run on the
// main thread only, one of each kind at a time.
CGRect pinchStartCircleFrame = CGRectZero;
double pinchStartBandScale = 1;
double rotationStartBandRotation = 0;

// The rows of the mask drawn at a time on one thread: a strip's context stays in the cache.
constexpr size_t kMaskStripRows = 32;
// Below this many pixels a combination runs on the calling thread alone.
constexpr size_t kPixelsPerThread = 256 * 1024;

// value x share / 255, rounded, as the compositor and image masks round it.
inline uint32_t shareOf(uint32_t value, uint32_t share) {
    // Adding 128, then the high byte, then shifting divides by 255 with rounding: 255 x 255 gives
    // 65153, plus 254 is 65407, and shifted by 8 that is 255.
    const uint32_t scaled = value * share + 128;
    return (scaled + (scaled >> 8)) >> 8;
}

// The grey of a premultiplied B, G, R, A pixel, as an image mask reads a colour mask: its
// colour over black, with the weights of grey bitmap contexts.
inline uint32_t maskGrey(const uint8_t* pixel) {
    // The weights sum to 256, so white reads as 255 and black as 0. Index 2 is red and index 0 is
    // blue in this byte order.
    return (77 * pixel[2] + 150 * pixel[1] + 29 * pixel[0] + 128) >> 8;
}

// The blurred picture with the sharp one over it, seen through a mask of maskWidth x
// maskHeight pixels that `draw` paints, in a context of scale 1 already white, with its dark
// shape (sharp where dark, blurred where white); the mask is stretched over the picture
// without interpolation. Exactly what drawing the blurred picture, then the sharp one
// masked over it, gives; but in one pass, with no full-sized mask or intermediate picture:
// the mask is drawn a strip at a time, as the rows that need it are combined, on a thread a
// core. Both pictures are the same size of 32-bit pixels; `draw` may run on several threads
// at once and draws pictures whose upright pixels are made already.
template <class Draw>
std::shared_ptr<UIImage> combinedThroughMask(const CGImage& sharp, const CGImage& blurred,
                                             size_t maskWidth, size_t maskHeight, Draw draw) {
    const size_t width = sharp.width(), height = sharp.height();
    // A mask with no pixels, or one too big for a context, gives null before any work is done.
    if (maskWidth == 0 || maskHeight == 0 || !CGContext::canHoldPixels(maskWidth, maskHeight)) {
        return nullptr;
    }
    std::vector<size_t> maskColumn(width);
    for (size_t x = 0; x < width; ++x) {
        // Nearest neighbour by pixel centres: with width 4 and maskWidth 2, columns 0 and 1 read
        // mask column 0, and columns 2 and 3 read mask column 1.
        maskColumn[x] = (2 * x + 1) * maskWidth / (2 * width);
    }
    // Rows use the same centre mapping, computed when needed rather than stored.
    const auto maskRow = [&](size_t y) { return (2 * y + 1) * maskHeight / (2 * height); };
    // An opaque picture's skipped byte reads as full alpha.
    const uint8_t sharpFloor = sharp.format() == CGImagePixelFormat::RGB24 ? 255 : 0;
    const uint8_t blurredFloor = blurred.format() == CGImagePixelFormat::RGB24 ? 255 : 0;
    // Rounds up, so a height of 100 gives 4 strips of 32, 32, 32 and 4 rows.
    const size_t strips = (height + kMaskStripRows - 1) / kMaskStripRows;
    // Every thread takes strip numbers from this counter, so each strip is combined exactly once,
    // whichever thread claims it.
    std::atomic<size_t> nextStrip{0};
    // Set when a thread cannot make its context; the other threads then stop taking strips, and
    // the fill reports failure.
    std::atomic<bool> failed{false};

    const auto combineStrips = [&](uint8_t* pixels) {
        // The strip's context covers the mask rows its picture rows read.
        CGContextRef strip;
        // The number of rows the current context holds; a context is reused for later strips as
        // long as it is tall enough.
        size_t stripRows = 0;
        for (size_t s = nextStrip++; s < strips && !failed; s = nextStrip++) {
            const size_t first = s * kMaskStripRows;
            const size_t last = std::min(height, first + kMaskStripRows);
            // With a height of 1000 and a maskHeight of 500, strip 0 (rows 0 to 31) reads mask
            // rows 0 through 15, so maskRows is 16.
            const size_t maskFirst = maskRow(first), maskRows = maskRow(last - 1) + 1 - maskFirst;
            // The context is replaced only when it is missing or too short, so stripRows can
            // exceed maskRows for a later, shorter strip.
            if (!strip || stripRows < maskRows) {
                strip = CGContext::createImageContext(maskWidth, maskRows, 1, false);
                stripRows = maskRows;
                if (!strip) {
                    failed = true;
                    return;
                }
            }
            CGContextSaveGState(strip);
            CGContextSetRGBFillColor(strip, 1, 1, 1, 1);
            // Whitens the whole context, so a shape drawn for the previous strip cannot carry over
            // into this one.
            CGContextFillRect(strip, CGRectMake(0, 0, double(maskWidth), double(stripRows)));
            // Shifts by maskFirst rows, so `draw` paints in whole-mask coordinates while this
            // context holds only the strip's rows.
            CGContextTranslateCTM(strip, 0, -double(maskFirst));
            // Makes the strip UIKit's current context, so drawInRect calls inside `draw` land in
            // it.
            UIGraphicsPushContext(strip);
            draw(strip);
            UIGraphicsPopContext();
            // Undoes the shift before the next strip's fill.
            CGContextRestoreGState(strip);
            const auto* mask = static_cast<const uint8_t*>(CGBitmapContextGetData(strip));
            const size_t maskBytesPerRow = CGBitmapContextGetBytesPerRow(strip);
            for (size_t y = first; y < last; ++y) {
                // Mask rows are indexed relative to the strip's first mask row.
                const uint8_t* shapes = mask + (maskRow(y) - maskFirst) * maskBytesPerRow;
                const uint8_t* in = sharp.data() + y * sharp.bytesPerRow();
                const uint8_t* under = blurred.data() + y * blurred.bytesPerRow();
                // Output rows are packed at width x 4 bytes, matching the row size passed to
                // createFilled.
                uint8_t* out = pixels + y * width * 4;
                for (size_t x = 0; x < width; ++x, in += 4, under += 4, out += 4) {
                    // Where the mask is white the sharp picture is cut away.
                    const uint32_t share = 255 - maskGrey(shapes + 4 * maskColumn[x]);
                    // Most pixels lie wholly outside or inside the shape, where the sums
                    // below give the blurred or an opaque sharp pixel as it is.
                    if (share == 0) {
                        std::memcpy(out, under, 4);
                        // Raises alpha to 255 when the blurred picture is opaque, since its
                        // skipped byte may hold anything.
                        out[3] = std::max(out[3], blurredFloor);
                        continue;
                    }
                    // Copied as is only where the mask is fully dark and the sharp pixel is
                    // opaque; other cases take the blend below.
                    if (share == 255 && std::max(in[3], sharpFloor) == 255) {
                        std::memcpy(out, in, 4);
                        out[3] = 255;
                        continue;
                    }
                    // The sharp pixel's alpha, weakened by the mask share.
                    const uint32_t alpha = shareOf(std::max(in[3], sharpFloor), share);
                    for (int c = 0; c < 4; ++c) {
                        // Source-over on premultiplied values: sharp x share, plus blurred x (255
                        // - alpha). At share 128, an opaque sharp channel of 255 over a blurred
                        // 255 gives 128 + 127 = 255; the min guards against rounding past 255.
                        const uint32_t over = c == 3 ? alpha : shareOf(in[c], share);
                        const uint32_t below = c == 3 ? std::max(under[3], blurredFloor) : under[c];
                        out[c] = static_cast<uint8_t>(
                            std::min(255u, over + shareOf(below, 255 - alpha)));
                    }
                }
            }
        }
    };
    auto combined = CGImage::createFilled(
        width, height, CGImagePixelFormat::ARGB32Premultiplied, width * 4, [&](uint8_t* pixels) {
            // One worker per 256K pixels, at most one per core, and never more than there are
            // strips. The clamp to 1 also covers a reported core count of 0. A 4000 x 3000 picture
            // on 8 cores gets 8 threads; a 320 x 480 thumbnail gets 1.
            const size_t threads =
                std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(),
                                                    width * height / kPixelsPerThread),
                                   1, strips);
            std::vector<std::thread> helpers;
            // Helpers start at 1 because the calling thread is a worker too.
            for (size_t t = 1; t < threads; ++t) {
                helpers.emplace_back(combineStrips, pixels);
            }
            combineStrips(pixels);
            // Joined before returning, since every worker writes into `pixels` and reads locals
            // captured by reference.
            for (std::thread& helper : helpers) {
                helper.join();
            }
            // Reports whether every strip was combined.
            return !failed;
        });
    return UIImage::imageWithCGImage(std::move(combined));
}

// The two pictures' upright pixels when they can be combined: the same size, 32 bits each.
std::optional<std::pair<CGImageRef, CGImageRef>> combinable(const UIImage& sharp,
                                                            const UIImage& blurred) {
    // Turns each picture's pixels upright according to its orientation, so that rows and columns
    // line up in the combination.
    CGImageRef a = CGImageCreateOriented(sharp.cgImage(), sharp.imageOrientation());
    CGImageRef b = CGImageCreateOriented(blurred.cgImage(), blurred.imageOrientation());
    // Mask images, pictures that are not 32 bits per pixel, and pictures of different sizes cannot
    // be combined; the caller then returns null.
    if (!a || !b || a->isMask() || b->isMask() || a->bytesPerPixel() != 4 ||
        b->bytesPerPixel() != 4 || a->width() != b->width() || a->height() != b->height()) {
        return std::nullopt;
    }
    return std::pair{std::move(a), std::move(b)};
}
} // namespace

std::string PEBlurTool::ClassMethods::defaultTitle(const Class&) const {
    return PEImageEditorTheme::localizedStringWithDefault("PEBlurEffect_DefaultTitle",
                                                          "Blur & Focus");
}

bool PEBlurTool::ClassMethods::isAvailable(const Class&) const {
    // Available only on iOS 5.0 and later.
    return SystemVersion::iosVersion() >= 5.0;
}

std::optional<PlistValue::Dictionary> PEBlurTool::ClassMethods::optionalInfo(const Class&) const {
    // The keys match the iconKey entries setBlurMenu looks up for its three items.
    return PlistValue::Dictionary{
        {"nonrmalIconAssetsName", ""}, {"circleIconAssetsName", ""}, {"bandIconAssetsName", ""}};
}

void PEBlurTool::setup() {
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    // Each setup starts in Normal mode, with no circle or band shown.
    blurType_ = Normal;
    auto imageView = editor->imageView();
    originalImage_ = editor->originalImage();
    // Previews blur this copy, sized to the image view, rather than the full original.
    thumbnailImage_ = Utility::resize(originalImage_, imageView->frame().size);
    editor->fixZoomScaleWithAnimated(true);
    // The slider and the modes' strip stand on the editor's menu: without it, no tool.
    if (!editor->menuView()) {
        return;
    }

    auto view = editor->view();
    // The tool's slider, with a 0 to 1 range, starting at kDefaultStrength.
    blurSlider_ = sliderWithValueMinimumValueMaximumValue(kDefaultStrength, 0, 1);
    // Centres the slider's container horizontally, 30 points above the menu's top.
    blurSlider_->superview()->setCenter(
        CGPointMake(UIViewx::width(*view) / 2, UIViewx::top(*editor->menuView()) - 30));

    // Has the image view's frame, so circle and band geometry in handler points maps to the
    // picture by the image view's width.
    handlerView_ = UIView::initWithFrame(imageView->frame());
    if (auto parent = imageView->superview()) {
        // Placed just above the image view so it receives the touches.
        parent->insertSubviewAboveSubview(handlerView_, imageView);
    }
    setHandlerView();

    menuScroll_ = PEToolPanel::menuStrip(*editor);
    setBlurMenu();
    PEToolPanel::slideIn(*editor, menuScroll_);

    // The masks are read here, on the main thread, and only ever drawn afterwards.
    circleMask_ = PEImageEditorTheme::imageNamedImage(className(), "circle.png");
    bandMask_ = PEImageEditorTheme::imageNamedImage(className(), "band.png");
    for (const auto& [mask, name] :
         {std::pair{circleMask_, "circle.png"}, std::pair{bandMask_, "band.png"}}) {
        if (!mask) {
            NSLog("PEBlurTool: the mask %@ is missing; that mode blurs the whole picture", name);
        }
    }
    // Needs handlerView_ already sized, since the circle and band defaults derive from its width
    // and height.
    setDefaultParams();
    // Starts the first blur; until it returns, buildThumbnailImage does nothing.
    sliderDidChange();
}

void PEBlurTool::cleanup() {
    // Set first, so any blur or preview still in flight drops its result.
    ended_ = true;
    execution().end();
    auto editor = this->editor();
    if (!editor) {
        return;
    }
    editor->resetZoomScaleWithAnimated(true);
    if (blurSlider_ && blurSlider_->superview()) {
        blurSlider_->superview()->removeFromSuperview();
    }
    if (handlerView_) {
        handlerView_->removeFromSuperview();
    }
    if (menuScroll_) {
        PEToolPanel::slideOutAndRemove(*editor, menuScroll_);
    }
}

std::shared_ptr<UISlider>
PEBlurTool::sliderWithValueMinimumValueMaximumValue(float value, float minimum, float maximum) {
    // Blurring is the costly step: once per release, not per move.
    auto slider = PEToolSlider::sliderInContainer(*editor()->view(), CGSizeMake(260, 30), 280,
                                                  false, value, minimum, maximum);
    // Each ValueChanged event runs sliderDidChange.
    slider->addTargetActionForControlEvents(
        self<PEBlurTool>(), weakAction(self<PEBlurTool>(), &PEBlurTool::sliderDidChange),
        UIControlEventValueChanged);
    return slider;
}

void PEBlurTool::setBlurMenu() {
    const struct {
        BlurType tag;
        const char* titleKey;
        const char* title;
        const char* iconKey;
        const char* icon;
    } items[] = {
        {Normal, "PEBlurEffect_MenuItemNormal", "Normal", "nonrmalIconAssetsName",
         "btn_normal.png"},
        {Circle, "PEBlurEffect_MenuItemCircle", "Cirlcle", "circleIconAssetsName",
         "btn_circle.png"},
        {Band, "PEBlurEffect_MenuItemBand", "Band", "bandIconAssetsName", "btn_band.png"},
    };
    const CGRect frame =
        CGRectMake(0, 0, PEToolPanel::kItemWidth, menuScroll_->frame().size.height);
    std::vector<std::shared_ptr<PEToolbarMenuItem>> menu;
    for (const auto& entry : items) {
        auto item = PEImageEditorTheme::menuItemWithFrameTargetActionToolInfo(
            frame, weakSelf<PEBlurTool>(),
            weakAction(self<PEBlurTool>(), &PEBlurTool::tappedBlurMenu), nullptr);
        // The tag carries the BlurType value that tappedBlurMenu reads back.
        item->setTag(static_cast<long>(entry.tag));
        item->setTitle(PEImageEditorTheme::localizedStringWithDefault(entry.titleKey, entry.title));
        item->setIconImage(imageForKeyDefaultImageName(entry.iconKey, entry.icon));
        // Only the first item, Normal, is selected, and only if nothing was selected before.
        if (!selectedMenu_) {
            setSelectedMenu(item);
        }
        menu.push_back(item);
    }
    PEToolPanel::layOutItems(*menuScroll_, menu);
}

void PEBlurTool::setSelectedMenu(const std::shared_ptr<UIView>& item) {
    // Clears the old item's highlight and sets the new one's; a null item leaves nothing
    // highlighted.
    if (item == selectedMenu_) {
        return;
    }
    if (selectedMenu_) {
        selectedMenu_->setBackgroundColor(UIColor::clearColor());
    }
    selectedMenu_ = item;
    if (selectedMenu_) {
        selectedMenu_->setBackgroundColor(
            PEImageEditorTheme::theme()->toolbarSelectedButtonColor());
    }
}

void PEBlurTool::tappedBlurMenu(UIGestureRecognizer& recognizer) {
    auto item = recognizer.view();
    if (!item) {
        return;
    }
    // Highlights and flashes the item even when its mode is already active.
    setSelectedMenu(item);
    PEToolPanel::flash(item);
    const auto tag = static_cast<uint64_t>(item->tag());
    // Tapping the current mode again rebuilds nothing.
    if (tag == blurType_) {
        return;
    }
    blurType_ = tag;
    // Both overlays are removed and then only the chosen one is added back, so Normal shows
    // neither.
    circleView_->removeFromSuperview();
    bandView_->removeFromSuperview();
    if (blurType_ == Circle) {
        handlerView_->addSubview(circleView_);
        circleView_->showOutline();
    } else if (blurType_ == Band) {
        handlerView_->addSubview(bandView_);
        bandView_->showOutline();
    }
    buildThumbnailImage();
}

void PEBlurTool::setHandlerView() {
    auto tool = self<PEBlurTool>();
    auto tap = UITapGestureRecognizer::initWithTargetAction(
        tool, weakAction(tool, &PEBlurTool::tapHandlerView));
    auto pan = UIPanGestureRecognizer::initWithTargetAction(
        tool, weakAction(tool, &PEBlurTool::panHandlerView));
    // Limited to one finger, so two-finger moves go to pinch and rotation.
    pan->setMaximumNumberOfTouches(1);
    auto pinch = UIPinchGestureRecognizer::initWithTargetAction(
        tool, weakAction(tool, &PEBlurTool::pinchHandlerView));
    auto rotation = UIRotationGestureRecognizer::initWithTargetAction(
        tool, weakAction(tool, &PEBlurTool::rotateHandlerView));
    for (const std::shared_ptr<UIGestureRecognizer>& recognizer :
         {std::static_pointer_cast<UIGestureRecognizer>(tap),
          std::static_pointer_cast<UIGestureRecognizer>(pinch),
          std::static_pointer_cast<UIGestureRecognizer>(rotation)}) {
        // Only tap, pinch and rotation get the delegate, which lets them run together, as when
        // pinching and turning the band at once.
        recognizer->setDelegate(std::weak_ptr<UIGestureRecognizerDelegate>(tool));
    }
    handlerView_->addGestureRecognizer(tap);
    handlerView_->addGestureRecognizer(pan);
    handlerView_->addGestureRecognizer(pinch);
    handlerView_->addGestureRecognizer(rotation);
}

bool PEBlurTool::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    UIGestureRecognizer&, UIGestureRecognizer&) {
    return true;
}

void PEBlurTool::setDefaultParams() {
    const double w = UIViewx::width(*handlerView_);
    const double h = UIViewx::height(*handlerView_);
    // With a 320 x 480 handler, side is 480 and the circle's frame is (-80, 0, 480, 480), centred.
    const double side = 1.5 * std::min(w, h);
    circleView_ =
        PEBlurCircle::initWithFrame(CGRectMake(w / 2 - side / 2, h / 2 - side / 2, side, side));
    circleView_->setBackgroundColor(UIColor::clearColor());
    circleView_->setColor(UIColor::whiteColor());

    // As wide as the handler's diagonal, so the band spans the view at any angle.
    bandView_ = PEBlurBand::initWithFrame(CGRectMake(0, 0, std::sqrt(w * w + h * h), h));
    bandView_->setCenter(CGPointMake(w / 2, h / 2));
    bandView_->setBackgroundColor(UIColor::clearColor());
    bandView_->setColor(UIColor::whiteColor());

    const double imageViewWidth = editor()->imageView()->frame().size.width;
    // The band's frame in original-picture pixels, recorded once; a 3200-pixel picture shown 320
    // wide scales it by 10. Later band changes travel as rotation, scale and offset instead.
    bandImageRect_ = imageViewWidth > 0
                         ? scaled(bandView_->frame(), originalImage_->size().width / imageViewWidth)
                         : CGRectZero;
}

void PEBlurTool::moveToTouch(UIGestureRecognizer& recognizer) {
    const CGPoint p = recognizer.locationInView(handlerView_.get());
    if (blurType_ == Circle) {
        circleView_->setCenter(p);
    } else if (blurType_ == Band) {
        // The signed distance of the finger from the line through the centre at the band's
        // angle: the band moves under the finger.
        const double dx = p.x - UIViewx::width(*handlerView_) / 2.0;
        const double dy = p.y - UIViewx::height(*handlerView_) / 2.0;
        const double theta = bandView_->rotation();
        // At angle 0, a finger 50 points below the centre gives an offset of 50; at pi/2, the
        // offset is -dx.
        bandView_->setOffset(dy * std::cos(theta) - dx * std::sin(theta));
    } else {
        // Normal mode has nothing to move and rebuilds nothing.
        return;
    }
    buildThumbnailImage();
}

void PEBlurTool::tapHandlerView(UIGestureRecognizer& recognizer) {
    moveToTouch(recognizer);
}

void PEBlurTool::panHandlerView(UIGestureRecognizer& recognizer) {
    moveToTouch(recognizer);
}

void PEBlurTool::pinchHandlerView(UIGestureRecognizer& recognizer) {
    const double s = static_cast<UIPinchGestureRecognizer&>(recognizer).scale();
    const bool began = recognizer.state() == UIGestureRecognizerState::Began;
    if (blurType_ == Circle) {
        if (began) {
            // Pinch scale is measured from the gesture's start, so the frame at Began is the base
            // for every later change.
            pinchStartCircleFrame = circleView_->frame();
        }
        const double w = UIViewx::width(*handlerView_);
        const double h = UIViewx::height(*handlerView_);
        const CGRect start = pinchStartCircleFrame;
        double side = std::min(s * start.size.width, 3 * std::max(w, h));
        // The side is kept between 0.3 x the shorter and 3 x the longer handler side (96 to 1440
        // for 320 x 480), and centred where it started.
        side = std::max(side, 0.3 * std::min(w, h));
        circleView_->setFrame(CGRectMake(start.origin.x + (start.size.width - side) / 2,
                                         start.origin.y + (start.size.height - side) / 2, side,
                                         side));
    } else if (blurType_ == Band) {
        if (began) {
            pinchStartBandScale = bandView_->scale();
        }
        // The band's scale is kept between 0.2 and 2 times.
        bandView_->setScale(std::clamp(pinchStartBandScale * s, 0.2, 2.0));
    } else {
        return;
    }
    buildThumbnailImage();
}

void PEBlurTool::rotateHandlerView(UIGestureRecognizer& recognizer) {
    if (blurType_ != Band) {
        return;
    }
    if (recognizer.state() == UIGestureRecognizerState::Began) {
        rotationStartBandRotation = bandView_->rotation();
    }
    const double turn = static_cast<UIRotationGestureRecognizer&>(recognizer).rotation();
    // The turn is added to the angle at Began and kept within plus or minus pi/2.
    bandView_->setRotation(
        std::clamp(rotationStartBandRotation + turn, -std::numbers::pi / 2, std::numbers::pi / 2));
    buildThumbnailImage();
}

PEBlurTool::Parameters PEBlurTool::currentParameters() const {
    // A copy of the geometry, so each build reads values captured here rather than the views. Any
    // missing view leaves zeros, which the builders reject by returning null.
    Parameters parameters;
    parameters.blurType = blurType_;
    parameters.circleFrame = circleView_ ? circleView_->frame() : CGRectZero;
    if (bandView_) {
        parameters.bandRotation = bandView_->rotation();
        parameters.bandScale = bandView_->scale();
        parameters.bandOffset = bandView_->offset();
    }
    parameters.bandImageRect = bandImageRect_;
    parameters.handlerWidth = handlerView_ ? UIViewx::width(*handlerView_) : 0;
    auto editor = this->editor();
    parameters.imageViewWidth = editor ? editor->imageView()->frame().size.width : 0;
    parameters.originalWidth = originalImage_ ? originalImage_->size().width : 0;
    parameters.circleMask = circleMask_;
    parameters.bandMask = bandMask_;
    return parameters;
}

void PEBlurTool::sliderDidChange() {
    if (ended_) {
        return;
    }
    // Each call takes a newer number; a blur returning after a later call has been made is
    // dropped, whether or not that later blur has arrived.
    const uint64_t generation = ++sliderGeneration_;
    dispatch_async(PECoreImageRender::backgroundQueue(),
                   [weakTool = weakSelf<PEBlurTool>(), thumbnail = thumbnailImage_,
                    strength = blurSlider_->value(), generation] {
                       auto blurred = Utility::gaussBlur(thumbnail, strength);
                       dispatch_async(dispatch_get_main_queue(),
                                      weakCall(weakTool, [blurred, generation](PEBlurTool& tool) {
                                          if (tool.ended_ || generation != tool.sliderGeneration_ ||
                                              !blurred) {
                                              // A null blur also leaves the previous blurImage_ in
                                              // place.
                                              return;
                                          }
                                          tool.blurImage_ = blurred;
                                          tool.buildThumbnailImage();
                                      }));
                   });
}

void PEBlurTool::buildThumbnailImage() {
    // Until the first blur is back there is nothing to combine: its arrival asks again.
    if (ended_ || !blurImage_) {
        return;
    }
    // The build gets copies of the thumbnail, the blur and the parameters; the resulting preview
    // goes to the image view only while the tool is still active.
    PEPreviewGate::of<PEBlurTool>().preview(
        [thumbnail = thumbnailImage_, blurred = blurImage_, parameters = currentParameters()] {
            return buildResultImageWithBlurImage(thumbnail, blurred, parameters);
        },
        weakCall(weakSelf<PEBlurTool>(), [](PEBlurTool& tool, const auto& preview) {
            auto editor = tool.editor();
            if (!tool.ended_ && editor) {
                editor->imageView()->setImage(preview);
            }
        }));
}

void PEBlurTool::executeWithCompletionBlock(Completion completion) {
    if (!editor() || !handlerView_) {
        // Without an editor or a handler view, the completion gets a failure at once.
        completion(nullptr, PECoreImageRender::failure(staticClassName(), PEToolMessage::notSetUp),
                   nullptr);
        return;
    }
    const CGRect bounds = handlerView_->bounds();
    execution().run(
        handlerView_, CGPointMake(bounds.size.width / 2, bounds.size.height / 2),
        [image = originalImage_, strength = blurSlider_->value(),
         parameters = currentParameters()] {
            // Blurs the full original at the current strength, since blurImage_ is only
            // thumbnail-sized.
            return buildResultImageWithBlurImage(image, Utility::gaussBlur(image, strength),
                                                 parameters);
        },
        std::move(completion), staticClassName(), kBlurFailed);
}

std::shared_ptr<UIImage>
PEBlurTool::buildResultImageWithBlurImage(const std::shared_ptr<UIImage>& sharp,
                                          const std::shared_ptr<UIImage>& blurred,
                                          const Parameters& parameters) {
    switch (parameters.blurType) {
    case Circle:
        return circleBlurImageWithBlurImage(sharp, blurred, parameters);
    case Band:
        return bandBlurImageWithBlurImage(sharp, blurred, parameters);
    default:
        // Normal mode, or any other type, returns the blurred picture unmixed.
        return blurred;
    }
}

std::shared_ptr<UIImage>
PEBlurTool::circleBlurImageWithBlurImage(const std::shared_ptr<UIImage>& sharp,
                                         const std::shared_ptr<UIImage>& blurred,
                                         const Parameters& parameters) {
    if (!sharp || !blurred || parameters.imageViewWidth <= 0) {
        return nullptr;
    }
    const CGSize size = sharp->size();
    // Maps handler points to this picture's pixels: a 320-wide thumbnail under a 320-wide view
    // keeps the frame; a 3200-wide original scales it by 10.
    const CGRect spot = scaled(parameters.circleFrame, size.width / parameters.imageViewWidth);
    // The mask has the picture's own size, so it maps one for one onto the picture.
    return blurImageWithBlurImageAndMaskDrawing(sharp, blurred, size, parameters.circleMask,
                                                [&](const CGContextRef&) {
                                                    if (parameters.circleMask) {
                                                        parameters.circleMask->drawInRect(spot);
                                                    }
                                                });
}

std::shared_ptr<UIImage>
PEBlurTool::bandBlurImageWithBlurImage(const std::shared_ptr<UIImage>& sharp,
                                       const std::shared_ptr<UIImage>& blurred,
                                       const Parameters& parameters) {
    if (!sharp || !blurred || parameters.originalWidth <= 0 || parameters.handlerWidth <= 0) {
        return nullptr;
    }
    const CGSize size = sharp->size();
    // 1 for the original; the thumbnail-to-original ratio for a preview, because bandImageRect is
    // in original pixels.
    const double r = size.width / parameters.originalWidth;
    const CGPoint c = CGPointMake(CGRectGetMidX(parameters.bandImageRect),
                                  CGRectGetMidY(parameters.bandImageRect));
    // The band view's own geometry in the picture: scaled about its centre, shifted along
    // its normal, turned about the picture's centre.
    return blurImageWithBlurImageAndMaskDrawing(
        sharp, blurred, size, parameters.bandMask, [&](const CGContextRef& context) {
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, r * c.x, r * c.y);
            CGContextRotateCTM(context, parameters.bandRotation);
            // The offset in handler points, converted to this picture's pixels.
            CGContextTranslateCTM(context, 0,
                                  parameters.bandOffset * size.width / parameters.handlerWidth);
            CGContextScaleCTM(context, 1, parameters.bandScale);
            CGContextTranslateCTM(context, -r * c.x, -r * c.y);
            if (parameters.bandMask) {
                parameters.bandMask->drawInRect(scaled(parameters.bandImageRect, r));
            }
            // Restores the state, so the transform stays inside this drawing.
            CGContextRestoreGState(context);
        });
}

std::shared_ptr<UIImage>
PEBlurTool::blurImageWithBlurImageAndMask(const std::shared_ptr<UIImage>& sharp,
                                          const std::shared_ptr<UIImage>& blurred,
                                          const std::shared_ptr<UIImage>& mask) {
    // Without a mask there is nothing to combine, so the result is null.
    if (!mask) {
        return nullptr;
    }
    // The mask's own upright pixels, one for one.
    const CGImageRef& shapes = mask->uprightCGImage();
    const CGSize own = CGSizeMake(double(shapes->width()), double(shapes->height()));
    // The mask is drawn at its own pixel size and stretched over the picture by the combination's
    // nearest-neighbour mapping.
    return blurImageWithBlurImageAndMaskDrawing(
        sharp, blurred, own, mask,
        [&](const CGContextRef&) { mask->drawInRect(CGRectMake(0, 0, own.width, own.height)); });
}

template <class Draw>
std::shared_ptr<UIImage> PEBlurTool::blurImageWithBlurImageAndMaskDrawing(
    const std::shared_ptr<UIImage>& sharp, const std::shared_ptr<UIImage>& blurred, CGSize maskSize,
    const std::shared_ptr<UIImage>& shape, Draw draw) {
    if (!sharp || !blurred) {
        return nullptr;
    }
    const auto pictures = combinable(*sharp, *blurred);
    const size_t maskWidth = CGContext::pixelsCovering(maskSize.width, 1);
    const size_t maskHeight = CGContext::pixelsCovering(maskSize.height, 1);
    // Returns null when the pictures cannot be combined or the mask would cover no pixel.
    if (!pictures || maskWidth == 0 || maskHeight == 0) {
        return nullptr;
    }
    if (shape) {
        // Turned upright here, once, before the strips' threads draw it.
        shape->uprightCGImage();
    }
    return combinedThroughMask(*pictures->first, *pictures->second, maskWidth, maskHeight, draw);
}
