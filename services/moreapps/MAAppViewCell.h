// The more-apps list's row: the app's icon (cut to the icon shape, fetched in the
// background and faded in), its name and genre, a star rating in half stars with the
// number of ratings, and a price button that opens the app like a tap on the row does.
// Shared by every cell: a cache of at most 100 icons by URL, emptied on memory warnings,
// and the eleven steps of the star strip. Main thread only, but for the icon fetch.
#pragma once

#include "platform/uikit/UITableViewCell.h"

#include <array>
#include <memory>
#include <string>

class MAAppObject;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;

class MAAppViewCell : public UITableViewCell {
    NS_OBJECT(MAAppViewCell)
public:
    static constexpr CGFloat kRowHeight = 83;
    static constexpr const char* kStarsImageName = "MAAppsViewController.bundle/MAStarsImage";
    static constexpr const char* kShadowImageName = "MAAppsViewController.bundle/MAShadowImage";
    static constexpr const char* kPlaceholderImageName =
        "MAAppsViewController.bundle/MAPlaceholderImage";
    static constexpr size_t kStarSteps = 11;
    static constexpr size_t kIconCacheLimit = 100;

    static std::shared_ptr<MAAppViewCell> initWithStyleReuseIdentifier(UITableViewCellStyle style,
                                                                       std::string reuseIdentifier);
    static std::shared_ptr<MAAppViewCell> alloc() {
        return initWithStyleReuseIdentifier(UITableViewCellStyle::Default, "");
    }
    // Forgets the shared icons and star steps (between tests).
    static void resetForTesting();

    // The star step shown for a rating: half stars from 0 to 10; a rating above 5 shows
    // five stars, a negative one or one that is not a number none.
    static size_t starIndexForRating(double userRating);
    // The step images, element k showing k half stars; empty images when the bundle has
    // no strip.
    static const std::array<std::shared_ptr<UIImage>, kStarSteps>& starImages();
    // The icon fetched for the URL, if it is still cached.
    static std::shared_ptr<UIImage> cachedIconForURL(const std::string& url);

    // A price button as the rows have it: the accent colour's title and border, white on
    // the accent colour while pressed, bold 12-point title. No title, no action.
    static std::shared_ptr<UIButton> makePriceButton(const CGRect& frame);

    const std::shared_ptr<MAAppObject>& appObject() const { return appObject_; }
    // Shows the record: texts, stars, price; its icon from the cache, else the placeholder
    // until the fetched icon fades in (unless the cell shows another record by then).
    void setAppObject(std::shared_ptr<MAAppObject> appObject);

    const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<UIImageView>& starImageView() const { return starImageView_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<UILabel>& genreLabel() const { return genreLabel_; }
    const std::shared_ptr<UILabel>& noRatingsLabel() const { return noRatingsLabel_; }
    const std::shared_ptr<UILabel>& ratingsLabel() const { return ratingsLabel_; }
    const std::shared_ptr<UIButton>& purchaseButton() const { return purchaseButton_; }

    // The price button's action: tells the enclosing table's delegate that this row's
    // accessory button was tapped.
    void purchaseButtonTapped();

    void layoutSubviews() override;

protected:
    MAAppViewCell() = default;

private:
    void build();
    void loadIcon();

    std::shared_ptr<MAAppObject> appObject_;
    std::shared_ptr<UIImageView> iconView_;
    std::shared_ptr<UIImageView> starImageView_;
    std::shared_ptr<UILabel> nameLabel_;
    std::shared_ptr<UILabel> genreLabel_;
    std::shared_ptr<UILabel> noRatingsLabel_;
    std::shared_ptr<UILabel> ratingsLabel_;
    std::shared_ptr<UIButton> purchaseButton_;
};
