/*
 * Builds a more-apps row's views once per cell and refills them from an MAAppObject each time the
 * cell is reused. State shared by all cells lives in a lazily made SharedState: the icon cache,
 * which background fetches write into and a memory warning empties, and the star steps, cut from
 * one strip image on first use. An icon missing from the cache is fetched by MAIconLoader on a
 * global queue, cached there, then handed to the main queue, where it is shown only if the cell
 * still displays the same icon URL. resetForTesting, registered with the process resets, destroys
 * the shared state so the next use builds it afresh.
 */
#include "services/moreapps/MAAppViewCell.h"

#include "platform/base/ProcessResets.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSCache.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "services/ServicesResetStage.h"
#include "services/moreapps/MAAppObject.h"
#include "services/moreapps/MAIconLoader.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Seconds the cross-dissolve takes when a fetched icon replaces the placeholder.
constexpr double kFadeDuration = 0.5;

// Created on first use through instance(); destroying it also unregisters the memory-warning
// observer.
struct SharedState {
    SharedState() {
        icons->setCountLimit(MAAppViewCell::kIconCacheLimit);
        // The block holds its own reference to the cache, so it empties the same cache the fetches
        // write into; the token is kept so the destructor can remove the observer.
        memoryWarningToken =
            NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                UIApplicationDidReceiveMemoryWarningNotification, nullptr, nullptr,
                [icons = icons](const NSNotification&) { icons->removeAllObjects(); });
    }
    ~SharedState() { NSNotificationCenter::defaultCenter()->removeObserver(memoryWarningToken); }
    static SharedState& shared() { return *instance(); }
    // Returns the owning pointer itself so resetForTesting can release it; the next call then
    // makes a new state.
    static std::unique_ptr<SharedState>& instance() {
        static std::unique_ptr<SharedState> state;
        if (!state) {
            state = std::make_unique<SharedState>();
        }
        return state;
    }

    // Shared with the fetches under way, which store into it off the main thread.
    std::shared_ptr<NSCache<std::string, UIImage>> icons =
        std::make_shared<NSCache<std::string, UIImage>>();
    // Stays empty until starImages() first cuts the strip.
    std::optional<std::array<std::shared_ptr<UIImage>, MAAppViewCell::kStarSteps>> stars;
    std::shared_ptr<NSObject> memoryWarningToken;
};

// The count with its thousands grouped ("12,345"), as a decimal number formatter writes it.
std::string decimalText(int64_t count) {
    // Commas go in from the right, every three digits: for 1234567 the first insert at 4 gives
    // "1234,567" and the next at 1 gives "1,234,567"; three digits or fewer get none.
    std::string digits = std::to_string(count < 0 ? -count : count);
    for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return (count < 0 ? "-" : "") + digits;
}

std::shared_ptr<UILabel> makeLabel(double fontSize, std::shared_ptr<UIColor> color) {
    auto label = UILabel::initWithFrame(CGRectZero);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(std::move(color));
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

// The price button's title, border and pressed background all use this colour.
std::shared_ptr<UIColor> accentColor() {
    return UIColor::colorWithRedGreenBlueAlpha(0, 0.49, 0.96, 1);
}

// A 2 x 2 point picture of one colour: the price button's pressed background.
std::shared_ptr<UIImage> filledImage(const std::shared_ptr<UIColor>& color) {
    // A scale of 0 renders at the main screen's scale; the button stretches this small image over
    // its whole background.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 2), false, 0);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), color->cgColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 2, 2));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The strip's 11 rows of equal height, top row last: element k shows k half stars.
std::array<std::shared_ptr<UIImage>, MAAppViewCell::kStarSteps> cutStarStrip() {
    std::array<std::shared_ptr<UIImage>, MAAppViewCell::kStarSteps> steps;
    auto strip = UIImage::imageNamed(MAAppViewCell::kStarsImageName);
    // Without the strip every element stays null, so the star view shows nothing.
    if (!strip) {
        return steps;
    }
    const CGSize size = strip->size();
    const CGFloat rowHeight = size.height / MAAppViewCell::kStarSteps;
    for (size_t row = 0; row < MAAppViewCell::kStarSteps; ++row) {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(size.width, rowHeight), false, 0);
        // Drawing the strip shifted up by whole row heights puts row `row` into the context; with
        // 11 rows, the top row (row 0) becomes element 10 and the bottom row element 0.
        strip->drawAtPoint(CGPointMake(0, -rowHeight * static_cast<CGFloat>(row)));
        steps[MAAppViewCell::kStarSteps - 1 - row] = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    }
    return steps;
}
} // namespace

std::shared_ptr<MAAppViewCell>
MAAppViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle style,
                                            std::string reuseIdentifier) {
    // build() runs once, after construction, because it needs the cell's shared self for the
    // button's weak reference.
    auto cell = makeWithStyleReuseIdentifier<MAAppViewCell>(style, std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void MAAppViewCell::resetForTesting() {
    // Destroys the shared state; its destructor removes the observer, and the next access makes a
    // new cache and cuts the stars again.
    SharedState::instance().reset();
}

namespace {
// Registered at the services' reset stage, so process resets drop the shared icons and stars.
const ProcessResets::Registration kMAAppViewCellReset(kServicesResetStage,
                                                      &MAAppViewCell::resetForTesting);
} // namespace

size_t MAAppViewCell::starIndexForRating(double userRating) {
    // NaN fails every comparison: it lands on no stars, as a negative rating does.
    if (!(userRating > 0)) {
        return 0;
    }
    // Half stars, rounded down after capping at 5: 3.7 gives 7 (three and a half stars), 4.99
    // gives 9, and 7.0 gives 10.
    const double halfStars = std::trunc(std::min(userRating, 5.0) * 2);
    return static_cast<size_t>(halfStars);
}

const std::array<std::shared_ptr<UIImage>, MAAppViewCell::kStarSteps>& MAAppViewCell::starImages() {
    auto& stars = SharedState::shared().stars;
    // The strip is cut once and every cell reuses the same images.
    if (!stars) {
        stars = cutStarStrip();
    }
    return *stars;
}

std::shared_ptr<UIImage> MAAppViewCell::cachedIconForURL(const std::string& url) {
    return SharedState::shared().icons->objectForKey(url);
}

void MAAppViewCell::build() {
    setSelectionStyle(UITableViewCellSelectionStyle::Gray);
    setSeparatorInset(UIEdgeInsetsZero);
    // Widths come from the cell's bounds at build time; the separator line and the button follow
    // later width changes through their autoresizing masks.
    const CGFloat width = bounds().size.width;
    auto content = contentView();

    auto line = UIView::initWithFrame(CGRectMake(0, 0, width, 1));
    line->setBackgroundColor(UIColor::whiteColor());
    line->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    content->addSubview(line);

    // The shadow sits one point up and left of the icon and is two points wider and three taller,
    // so it shows around the 64-point icon.
    auto shadow = UIImageView::initWithFrame(CGRectMake(11, 8, 66, 67));
    shadow->setContentMode(UIViewContentMode::ScaleAspectFit);
    shadow->setImage(UIImage::imageNamed(kShadowImageName));
    content->addSubview(shadow);

    iconView_ = UIImageView::initWithFrame(CGRectMake(12, 9, 64, 64));
    iconView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    content->addSubview(iconView_);

    nameLabel_ = makeLabel(12, UIColor::blackColor());
    content->addSubview(nameLabel_);
    genreLabel_ = makeLabel(10, UIColor::darkGrayColor());
    content->addSubview(genreLabel_);

    // Aspect fill with clipping keeps each step's stars at full height inside the 44 x 9.5 area.
    starImageView_ = UIImageView::initWithFrame(CGRectMake(88, 54, 44, 9.5));
    starImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    starImageView_->setClipsToBounds(true);
    content->addSubview(starImageView_);

    noRatingsLabel_ = makeLabel(10, UIColor::darkGrayColor());
    noRatingsLabel_->setText(NSLocalizedString("No Ratings", ""));
    noRatingsLabel_->setHidden(true);
    // Its text never changes, so it is sized once here; it takes the star view's place and shows
    // instead of it.
    noRatingsLabel_->setFrame(
        CGRectMake(88, 54, noRatingsLabel_->sizeThatFits(CGSizeMake(1000, 9.5)).width, 9.5));
    content->addSubview(noRatingsLabel_);

    ratingsLabel_ = makeLabel(10, UIColor::darkGrayColor());
    content->addSubview(ratingsLabel_);

    // Placed 67 points from the right edge; the flexible left margin keeps it there as the width
    // changes.
    purchaseButton_ = makePriceButton(CGRectMake(width - 67, 28, 56, 26));
    purchaseButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    purchaseButton_->setTitleForState(NSString::uppercaseString(NSLocalizedString("View", "")),
                                      UIControlStateNormal);
    // The cell owns the button, so the action holds the cell weakly; a strong capture would keep
    // the cell alive through its own button.
    std::weak_ptr<MAAppViewCell> weak = self<MAAppViewCell>();
    purchaseButton_->addTargetActionForControlEvents(
        weak,
        [weak](auto&) {
            if (auto cell = weak.lock()) {
                cell->purchaseButtonTapped();
            }
        },
        UIControlEventTouchUpInside);
    // As the accessory view, the button is placed by the table at the row's trailing side.
    setAccessoryView(purchaseButton_);
}

std::shared_ptr<UIButton> MAAppViewCell::makePriceButton(const CGRect& frame) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    auto accent = accentColor();
    button->setTitleColorForState(accent, UIControlStateNormal);
    button->setTitleColorForState(UIColor::whiteColor(), UIControlStateHighlighted);
    button->layer()->setBorderColor(accent->cgColor());
    button->layer()->setBorderWidth(1);
    button->layer()->setCornerRadius(4);
    button->setClipsToBounds(true);
    button->setBackgroundImageForState(filledImage(accent), UIControlStateHighlighted);
    return button;
}

void MAAppViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    // 165 points are kept for the icon column and the price button: at a 320-point width the name
    // gets up to 155 points.
    const CGFloat available = bounds().size.width - 165;
    CGSize name = nameLabel_->sizeThatFits(CGSizeMake(available, 1000));
    nameLabel_->setFrame(CGRectMake(88, 20, std::min(name.width, available), name.height));
    CGSize genre = genreLabel_->sizeThatFits(CGSizeMake(1000, 1000));
    genreLabel_->setFrame(CGRectMake(88, 38, genre.width, genre.height));
    CGSize ratings = ratingsLabel_->sizeThatFits(CGSizeMake(1000, 1000));
    ratingsLabel_->setFrame(CGRectMake(135, 52, ratings.width, ratings.height));
}

void MAAppViewCell::setAppObject(std::shared_ptr<MAAppObject> appObject) {
    appObject_ = std::move(appObject);
    // A null record is stored but leaves the previous texts, stars and icon as they were.
    if (!appObject_) {
        return;
    }
    nameLabel_->setText(appObject_->name());
    genreLabel_->setText(appObject_->genre().value_or(""));
    const int64_t count = appObject_->userRatingCount();
    ratingsLabel_->setText("(" + decimalText(count) + ")");
    // With no ratings, the stars and the count hide and "No Ratings" shows in their place; one or
    // more ratings do the opposite.
    ratingsLabel_->setHidden(count == 0);
    starImageView_->setHidden(count == 0);
    noRatingsLabel_->setHidden(count >= 1);
    purchaseButton_->setTitleForState(appObject_->formattedPrice(), UIControlStateNormal);
    // starIndexForRating keeps the index within 0 to 10, the array's range.
    starImageView_->setImage(starImages()[starIndexForRating(appObject_->userRating())]);
    // The new texts change the labels' sizes, which layoutSubviews applies.
    setNeedsLayout();
    loadIcon();
}

void MAAppViewCell::loadIcon() {
    const std::string url = appObject_->iconURL();
    // A cached icon is shown at once, without the fade.
    if (auto cached = cachedIconForURL(url)) {
        iconView_->setImage(cached);
        return;
    }
    iconView_->setImage(UIImage::imageNamed(kPlaceholderImageName));
    std::weak_ptr<MAAppViewCell> weak = self<MAAppViewCell>();
    // Size, scale, mask and cache are read here on the main thread and passed by value into the
    // background fetch.
    const CGSize size = iconView_->bounds().size;
    const double scale = UIScreen::mainScreen()->scale();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [weak, url, size, scale, mask = MAIconLoader::iconMask(),
                    icons = SharedState::shared().icons] {
                       auto icon = MAIconLoader::loadMaskedIcon(url, size, scale, mask);
                       // A failed fetch leaves the placeholder and caches nothing, so the next
                       // display of the record tries again.
                       if (!icon) {
                           return;
                       }
                       // Cached before the cell check, so any cell showing the same URL finds it
                       // later, even when this cell has moved on.
                       icons->setObjectForKey(icon, url);
                       dispatch_async(dispatch_get_main_queue(), [weak, url, icon] {
                           auto cell = weak.lock();
                           // A reused cell that shows another app by now keeps that app's icon.
                           if (!cell || !cell->appObject_ || cell->appObject_->iconURL() != url) {
                               return;
                           }
                           auto iconView = cell->iconView_;
                           // The cross-dissolve on the icon view fades from the placeholder to the
                           // fetched icon.
                           UIViewAnimation::transitionWithViewDurationOptionsAnimationsCompletion(
                               iconView, kFadeDuration,
                               UIViewAnimationOptionTransitionCrossDissolve,
                               [iconView, icon] { iconView->setImage(icon); }, nullptr);
                       });
                   });
}

void MAAppViewCell::purchaseButtonTapped() {
    // Walks up the view chain to the first table view; the row is the one under the centre of the
    // cell's frame.
    for (auto view = superview(); view; view = view->superview()) {
        auto table = std::dynamic_pointer_cast<UITableView>(view);
        if (!table) {
            continue;
        }
        const CGRect frame = this->frame();
        auto indexPath =
            table->indexPathForRowAtPoint(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
        if (auto delegate = table->delegate(); delegate && indexPath) {
            delegate->tableViewAccessoryButtonTappedForRowWithIndexPath(*table, *indexPath);
        }
        // Stops at the first table even when it has no delegate or no row at that point.
        return;
    }
}
