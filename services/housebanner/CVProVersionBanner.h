// The paid edition's house banner, shown where no ad banner loaded: the paid edition's
// icon, its store name, the line "No ads, perfect experience" and its price on a button,
// composed once into a picture from the store's lookup of the paid edition and kept in
// the Library folder ("ProVersionBannerImageName.jpg"); later launches load the picture
// from there. A tap anywhere on it asks for the paid edition's store page.
//
// The lookup and the icon fetch run on a global queue; everything they learnt reaches
// this object on the main thread only, where the picture is composed. The cached
// picture is used only at the size it was made for (the banner's points at the screen's
// scale): a phone's picture is not stretched over a tablet's banner, a new one is made.
// Main thread only.
#pragma once

#include "platform/base/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <functional>
#include <memory>
#include <string>

class UIImage;
class UIImageView;
class UIView;

class CVProVersionBanner : public NSObject {
    NS_OBJECT(CVProVersionBanner)
public:
    static constexpr const char* kCacheFileName = "ProVersionBannerImageName.jpg";
    static constexpr const char* kSlogan = "No ads, perfect experience";
    static constexpr double kLookupTimeout = 50.0;
    static constexpr double kJPEGQuality = 0.7;
    static constexpr CGFloat kIconSide = 100;

    // The paid edition's store identifier, read at each lookup; what a tap does.
    using ProAppIdSource = std::function<std::string()>;
    using TapAction = std::function<void()>;

    static std::shared_ptr<CVProVersionBanner> initWithProAppIdTapAction(ProAppIdSource proAppId,
                                                                         TapAction tapAction);

    // The store service's base (scheme://host[:port]); by default the process's.
    const std::string& baseURL() const { return baseURL_; }
    void setBaseURL(std::string url) { baseURL_ = std::move(url); }

    // The name from the last lookup that found the paid edition's record, also when its
    // icon did not come; the icon from the last successful lookup.
    const std::string& proTrackName() const { return proTrackName_; }
    const std::shared_ptr<UIImage>& proIconImage() const { return proIconImage_; }
    // The composed picture; the house banner is available once there is one.
    const std::shared_ptr<UIImage>& proVersionImage() const { return proVersionImage_; }
    const std::shared_ptr<UIImageView>& upgradeProVersionView() const {
        return upgradeProVersionView_;
    }
    const std::shared_ptr<UIView>& proVersionBannerSuperView() const {
        return proVersionBannerSuperView_;
    }
    // A lookup is under way.
    bool isLoading() const { return loading_; }

    // 728 x 90 points on a tablet, else 320 x 50.
    static CGSize bannerSize();
    // The file name in the user's Library folder.
    static std::string filePathInLibrary(const std::string& fileName);

    // Makes the picture available: from the cache file when it holds one of this
    // banner's size, else by a lookup in the background (none while one runs). A failed
    // lookup changes nothing; the next call tries again.
    void loadProVersionData();
    // The banner as wide as the screen with the picture centred, or null while there is no
    // picture. The picture's view is one for the process: the last container holds it.
    std::shared_ptr<UIView> bannerViewWithUpgradeProVersionForSize(CGSize size);
    // The tappable picture view, made at the first call's size.
    std::shared_ptr<UIImageView> getUpgradeProVersionViewForSize(CGSize size);
    void onUpgradeProVersonTouched();

    // The banner's views before they become a picture: icon, name, slogan and price
    // button laid out for `size`; an empty price reads "Get".
    static std::shared_ptr<UIView> composedBannerView(CGSize size, const std::string& trackName,
                                                      const std::shared_ptr<UIImage>& icon,
                                                      const std::string& formattedPrice);

protected:
    CVProVersionBanner(ProAppIdSource proAppId, TapAction tapAction);

private:
    // What a lookup learnt; `found` when the name and the masked icon are there.
    struct LookupOutcome;
    static LookupOutcome lookUp(const std::string& baseURL, const std::string& pathAndQuery,
                                double scale, CGImageRef mask);
    void lookupFinished(const LookupOutcome& outcome, CGSize size);
    // The cached picture, when it was made at `size` on this screen.
    static std::shared_ptr<UIImage> cachedPicture(CGSize size);

    ProAppIdSource proAppId_;
    TapAction tapAction_;
    std::string baseURL_;
    std::string proTrackName_;
    std::shared_ptr<UIImage> proIconImage_;
    std::shared_ptr<UIImage> proVersionImage_;
    std::shared_ptr<UIImageView> upgradeProVersionView_;
    std::shared_ptr<UIView> proVersionBannerSuperView_;
    bool loading_ = false;
};
