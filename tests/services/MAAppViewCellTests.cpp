// The more-apps row: the star step a rating shows (clamped into the strip), what a record
// shows, the icon fetched, masked, cached and faded in, and a late icon kept from a
// reused cell.
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "services/moreapps/MAAppObject.h"
#include "services/moreapps/MAAppViewCell.h"
#include "tests/services/StoreRecords.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackStore.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Used both to fill the fixture and to check the masked icon's middle pixel, so that pixel must
// come through fetching and masking unchanged.
constexpr uint32_t kRed = 0xffff0000;

// A 120 by 120 picture of one colour, encoded as PNG bytes for the loopback store to serve; the
// icon test expects 64 points wide from it.
std::vector<uint8_t> redPicture() {
    auto image = UIImage::imageWithCGImage(makeImage(
        120, 120, CGImagePixelFormat::ARGB32Premultiplied, [](size_t, size_t) { return kRed; }));
    return *UIImagePNGRepresentation(image);
}

class MAAppViewCellTest : public testing::Test {
protected:
    // The store starts in the constructor so each test's URLs point at a running server; a failed
    // start is reported but does not stop the test.
    MAAppViewCellTest() { EXPECT_TRUE(store.start()); }

    std::shared_ptr<MAAppObject> app(int64_t id,
                                     nlohmann::json changes = nlohmann::json::object()) {
        return MAAppObject::initWithResult(storeApp(id, "App " + std::to_string(id), changes));
    }
    // Counts requests whose path starts with "/files/" (rfind at position 0 is a prefix test),
    // that is the icon fetches; requests under other paths are not counted.
    size_t iconRequests() const {
        size_t count = 0;
        for (const auto& request : store.requests()) {
            count += request.rfind("/files/", 0) == 0;
        }
        return count;
    }

    TaskEnvironment environment;
    LoopbackStore store;
    // A fresh cell for each test, while the icon cache read through cachedIconForURL is static and
    // reached from every cell.
    std::shared_ptr<MAAppViewCell> cell = MAAppViewCell::alloc();
};

// The step is the rating doubled and rounded down, kept from 0 to 10: 2.75 gives 5.5 and so 5,
// 4.99 gives 9.98 and so 9, 7 gives 14 and is clamped to 10, negatives and NaN give 0, infinity
// gives 10.
TEST_F(MAAppViewCellTest, StarStepsAreClampedIntoTheStrip) {
    struct Case {
        double rating;
        size_t index;
    };
    const Case cases[] = {
        {0, 0},
        {0.4, 0},
        {0.5, 1},
        {2.75, 5},
        {4.5, 9},
        {4.99, 9},
        {5, 10},
        {7, 10},
        {-1, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 10},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        EXPECT_EQ(MAAppViewCell::starIndexForRating(c.rating), c.index);
    }
}

TEST_F(MAAppViewCellTest, StarStepsAreTheStripsRowsFromTheBottomUp) {
    const auto& stars = MAAppViewCell::starImages();
    auto strip = UIImage::imageNamed(MAAppViewCell::kStarsImageName);
    ASSERT_TRUE(strip);
    for (const auto& step : stars) {
        ASSERT_TRUE(step);
        EXPECT_DOUBLE_EQ(step->size().width, strip->size().width);
        // Eleven steps cut from one strip, each a row of its full width; the half-point margin
        // allows for a height that does not divide evenly.
        EXPECT_NEAR(step->size().height, strip->size().height / 11, 0.5);
    }
    // The strip's top row (five stars) is the last step: it has more of the star colour
    // than the empty bottom row, the first step.
    auto goldPixels = [](const UIImage& image) {
        size_t count = 0;
        for (uint32_t pixel : pixelsOf(*image.cgImage())) {
            // A pixel counts as gold when alpha is above 128, red above 200 and blue below 100,
            // unpacked alpha-red-green-blue from the high byte down.
            const uint32_t red = (pixel >> 16) & 0xff, blue = pixel & 0xff;
            count += (pixel >> 24) > 128 && red > 200 && blue < 100;
        }
        return count;
    };
    EXPECT_EQ(goldPixels(*stars[0]), 0U);
    EXPECT_GT(goldPixels(*stars[10]), goldPixels(*stars[5]));
    EXPECT_GT(goldPixels(*stars[5]), 0U);
}

TEST_F(MAAppViewCellTest, ShowsTheRecord) {
    // The rating 4.5 doubles to step 9, the count 12345 shows with a group separator in brackets,
    // and the price "Free" is shown on the button as "FREE".
    cell->setAppObject(app(
        1, {{"formattedPrice", "Free"}, {"averageUserRating", 4.5}, {"userRatingCount", 12345}}));
    EXPECT_EQ(cell->nameLabel()->text(), "App 1");
    EXPECT_EQ(cell->genreLabel()->text(), "Photo & Video");
    EXPECT_EQ(cell->ratingsLabel()->text(), "(12,345)");
    EXPECT_FALSE(cell->ratingsLabel()->isHidden());
    EXPECT_FALSE(cell->starImageView()->isHidden());
    EXPECT_TRUE(cell->noRatingsLabel()->isHidden());
    EXPECT_EQ(cell->starImageView()->image(), MAAppViewCell::starImages()[9]);
    EXPECT_EQ(cell->purchaseButton()->titleForState(UIControlStateNormal), "FREE");

    // A zero count hides the stars and the count and shows "No Ratings", yet the star image is
    // still set: 9 doubles to 18 and is clamped to step 10.
    cell->setAppObject(app(2, {{"userRatingCount", 0}, {"averageUserRating", 9}}));
    EXPECT_TRUE(cell->ratingsLabel()->isHidden());
    EXPECT_TRUE(cell->starImageView()->isHidden());
    EXPECT_FALSE(cell->noRatingsLabel()->isHidden());
    EXPECT_EQ(cell->noRatingsLabel()->text(), "No Ratings");
    EXPECT_EQ(cell->starImageView()->image(), MAAppViewCell::starImages()[10]);
}

TEST_F(MAAppViewCellTest, FetchesMasksCachesAndFadesInTheIcon) {
    const std::string url = store.putFile("icon.png", redPicture());
    auto placeholder = UIImage::imageNamed(MAAppViewCell::kPlaceholderImageName);
    ASSERT_TRUE(placeholder);
    cell->setAppObject(app(1, {{"artworkUrl100", url}}));
    // The fetch runs in the background, so the placeholder stays until the task environment is
    // advanced.
    EXPECT_EQ(cell->iconView()->image(), placeholder);
    environment.fastForwardBy(1);
    auto icon = cell->iconView()->image();
    ASSERT_TRUE(icon);
    EXPECT_NE(icon, placeholder);
    EXPECT_EQ(MAAppViewCell::cachedIconForURL(url), icon);
    // 64 points wide although the served picture is 120 pixels on a side.
    EXPECT_DOUBLE_EQ(icon->size().width, 64);
    // Cut to the icon shape: the corner is gone, the middle is the picture.
    const size_t side = icon->cgImage()->width();
    EXPECT_EQ(icon->cgImage()->pixelAt(0, 0) >> 24, 0U);
    EXPECT_EQ(icon->cgImage()->pixelAt(side / 2, side / 2), kRed);
    EXPECT_EQ(iconRequests(), 1U);

    // Another row of the same app shows the cached icon at once, without a request.
    auto other = MAAppViewCell::alloc();
    other->setAppObject(app(1, {{"artworkUrl100", url}}));
    EXPECT_EQ(other->iconView()->image(), icon);
    // Pending work is drained before counting, so a fetch the second cell had started would
    // already show in the count.
    environment.runUntilIdle();
    EXPECT_EQ(iconRequests(), 1U);

    // A memory warning empties the cache.
    UIApplication::sharedApplication()->receiveMemoryWarning();
    // Pending tasks are run before the check, so that any work the warning posts has finished.
    environment.runUntilIdle();
    EXPECT_FALSE(MAAppViewCell::cachedIconForURL(url));
}

TEST_F(MAAppViewCellTest, AReusedCellKeepsItsOwnIconAndAFailedFetchThePlaceholder) {
    const std::string late = store.putFile("late.png", redPicture());
    const std::string missing = store.baseURL() + "/files/missing.png";
    // The second record replaces the first before either fetch ends: the late icon still lands in
    // the cache but not in the cell, and the missing file's failure leaves the placeholder and
    // caches nothing under its URL.
    cell->setAppObject(app(1, {{"artworkUrl100", late}}));
    cell->setAppObject(app(2, {{"artworkUrl100", missing}}));
    environment.fastForwardBy(1);
    EXPECT_EQ(cell->iconView()->image(), UIImage::imageNamed(MAAppViewCell::kPlaceholderImageName));
    EXPECT_TRUE(MAAppViewCell::cachedIconForURL(late)) << "the late icon is cached all the same";
    EXPECT_FALSE(MAAppViewCell::cachedIconForURL(missing));
}

} // namespace
