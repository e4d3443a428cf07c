/*
 * Tests how UIImage is made from CGImages, encoded data, files and the main bundle, and how it is
 * turned back into PNG and JPEG. Helpers build single-colour images and turn encoded bytes into
 * strings for TempFolder writes. LogLines routes NSLog output into a vector for one scope, so a
 * test can count the lines and search them. Sizes are checked in points: the pixel size divided by
 * the scale, with width and height swapped for quarter-turn orientations. The UIImageNamed fixture
 * fills a temporary folder and makes it the main bundle. Its TearDown puts back the test bundle
 * path and a 2x screen.
 */
#include "platform/uikit/UIImage.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/JPEGCodec.h"
#include "platform/graphics/PNGCodec.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Returns a width by height premultiplied ARGB image in which every pixel holds colour.
CGImageRef solid(size_t width, size_t height, uint32_t colour = 0xff336699) {
    return makeImage(width, height, CGImagePixelFormat::ARGB32Premultiplied,
                     [&](size_t, size_t) { return colour; });
}

// Copies the bytes one to one into a string, so they can be written to files or cut with substr.
std::string text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Catches the log lines of one test.
class LogLines {
public:
    // While this object lives, every NSLog line is appended to lines_ through the sink; the
    // destructor removes the sink again.
    LogLines() {
        NSLogSetSink([this](const std::string& line) { lines_.push_back(line); });
    }
    ~LogLines() { NSLogSetSink(nullptr); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// A 30 by 20 pixel image at scale 2 is 15 by 10 points. Left, Right and their mirrored forms turn
// it a quarter, giving 10 by 15, and the other four keep it as it is. Without a scale the size
// equals the pixel size, and a null CGImage gives a null UIImage.
TEST(UIImage, SizeIsInPointsWithQuarterTurnsSwapped) {
    const struct {
        UIImageOrientation orientation;
        CGSize expected;
    } cases[] = {
        {UIImageOrientation::Up, {15, 10}},           {UIImageOrientation::Down, {15, 10}},
        {UIImageOrientation::UpMirrored, {15, 10}},   {UIImageOrientation::DownMirrored, {15, 10}},
        {UIImageOrientation::Left, {10, 15}},         {UIImageOrientation::Right, {10, 15}},
        {UIImageOrientation::LeftMirrored, {10, 15}}, {UIImageOrientation::RightMirrored, {10, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const auto image =
            UIImage::imageWithCGImageScaleOrientation(solid(30, 20), 2, c.orientation);
        EXPECT_EQ(image->size(), c.expected);
        EXPECT_EQ(image->scale(), 2);
        EXPECT_EQ(image->imageOrientation(), c.orientation);
    }
    EXPECT_EQ(UIImage::imageWithCGImage(solid(30, 20))->size(), CGSizeMake(30, 20));
    EXPECT_EQ(UIImage::imageWithCGImage(nullptr), nullptr);
}

// The EXIF block added here makes the image Right. Its 16 by 8 pixels at scale 2 are 8 by 4
// points, swapped to 4 by 8, while the CGImage keeps its stored width of 16. A PNG with no EXIF
// stays Up.
TEST(UIImage, DataKeepsTheEXIFOrientationOfAJPEG) {
    const auto jpeg = JPEGCodec::encode(solid(16, 8), 0.8).value();
    const auto turned = UIImage::imageWithDataScale(withExif(jpeg, exifBlock(false, 6, "", "")), 2);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->imageOrientation(), UIImageOrientation::Right);
    EXPECT_EQ(turned->size(), CGSizeMake(4, 8));
    EXPECT_EQ(turned->cgImage()->width(), 16u);

    const auto png = UIImage::imageWithData(PNGCodec::encode(solid(16, 8)).value());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(png->size(), CGSizeMake(16, 8));
}

TEST(UIImage, RepresentationsAreUpright) {
    // Stored as  a b c  and shown turned clockwise:  d a
    //            d e f                               e b
    //                                                f c
    const uint32_t stored[2][3] = {{0xff0000a0, 0xff0000b0, 0xff0000c0},
                                   {0xff0000d0, 0xff0000e0, 0xff0000f0}};
    const auto cells = makeImage(3, 2, CGImagePixelFormat::ARGB32Premultiplied,
                                 [&](size_t x, size_t y) { return stored[y][x]; });
    const auto png = UIImagePNGRepresentation(
        UIImage::imageWithCGImageScaleOrientation(cells, 1, UIImageOrientation::Right));
    ASSERT_TRUE(png);
    const auto fromPNG = PNGCodec::decode(png->data(), png->size()).value();
    // Drawn upright, the 3 by 2 stored grid becomes 2 wide and 3 high, read row by row as d a, e
    // b, f c.
    EXPECT_EQ(pixelsOf(*fromPNG), (std::vector<uint32_t>{0xff0000d0, 0xff0000a0, 0xff0000e0,
                                                         0xff0000b0, 0xff0000f0, 0xff0000c0}));

    // Red left, blue right, shown turned anticlockwise: blue on top.
    const auto halves = makeImage(32, 16, CGImagePixelFormat::RGB24, [](size_t x, size_t) {
        return x < 16 ? 0xffff0000u : 0xff0000ffu;
    });
    const auto jpeg = UIImageJPEGRepresentation(
        UIImage::imageWithCGImageScaleOrientation(halves, 1, UIImageOrientation::Left), 0.9);
    ASSERT_TRUE(jpeg);
    const auto fromJPEG = JPEGCodec::decode(jpeg->data(), jpeg->size()).value();
    // Left turns 32 by 16 into 16 wide by 32 high. JPEG is lossy, so colours are checked with
    // margins: blue near the top at y 4 and red near the bottom at y 28.
    EXPECT_EQ(fromJPEG->width(), 16u);
    EXPECT_EQ(fromJPEG->height(), 32u);
    // The channels come from the ARGB word: bits 16 to 23 hold red and the low byte holds blue.
    auto red = [&](size_t x, size_t y) { return fromJPEG->pixelAt(x, y) >> 16 & 0xff; };
    auto blue = [&](size_t x, size_t y) { return fromJPEG->pixelAt(x, y) & 0xff; };
    EXPECT_GT(blue(8, 4), 240u);
    EXPECT_LT(red(8, 4), 16u);
    EXPECT_GT(red(8, 28), 240u);
    EXPECT_LT(blue(8, 28), 16u);

    // A null image gives no representation in either format.
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr));
    EXPECT_FALSE(UIImageJPEGRepresentation(nullptr, 0.5));
}

// The scale comes from @2x or @3x right before the extension, even on a .jpg file that holds PNG
// bytes. A name that is only @2x.png, or that has another dot after the suffix, stays at 1. So a 6
// pixel wide image at scale 2 is 3 points wide.
TEST(UIImage, FilesTakeTheirScaleFromTheirNames) {
    TempFolder folder;
    const auto png = text(PNGCodec::encode(solid(6, 6)).value());
    const struct {
        const char* name;
        double scale;
    } cases[] = {{"plain.png", 1},    {"icon@2x.png", 2}, {"icon@3x.png", 3},
                 {"photo@2x.jpg", 2}, {"@2x.png", 1},     {"icon@2x.big.png", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name says nothing of the content: a PNG in a ".jpg" file is still read.
        const auto image = UIImage::imageWithContentsOfFile(folder.write(c.name, png));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size().width, 6 / c.scale);
    }
}

// Each failing load must return null and log exactly one line, which names the path or the byte
// count and, where one is given, the decoder's reason.
TEST(UIImage, FailuresGiveNullAndOneLogLineWithTheReason) {
    TempFolder folder;
    const struct {
        const char* name;
        std::function<std::shared_ptr<UIImage>()> load;
        std::vector<std::string> mentions;
    } cases[] = {
        {"missing file",
         [&] { return UIImage::imageWithContentsOfFile(folder.file("gone.png")); },
         {folder.file("gone.png")}},
        {"text in a .jpg file",
         [&] { return UIImage::imageWithContentsOfFile(folder.write("fake.jpg", "hello")); },
         {folder.file("fake.jpg"), "not a PNG or JPEG file"}},
        {"truncated JPEG",
         [&] {
             auto jpeg = text(JPEGCodec::encode(solid(16, 16), 0.9).value());
             // Only the first 200 bytes of the encoded JPEG are written, so decoding stops early.
             return UIImage::imageWithContentsOfFile(folder.write("cut.jpg", jpeg.substr(0, 200)));
         },
         {folder.file("cut.jpg"), "Premature end of JPEG file"}},
        {"random data",
         [] {
             // These ten bytes begin with the PNG signature but hold no image; the log reports how
             // many bytes there were.
             return UIImage::imageWithData({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2});
         },
         {"10 bytes"}},
        {"no data", [] { return UIImage::imageWithData({}); }, {"0 bytes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        EXPECT_EQ(c.load(), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        for (const auto& mention : c.mentions) {
            EXPECT_NE(log.lines()[0].find(mention), std::string::npos) << log.lines()[0];
        }
    }
}

class UIImageNamed : public testing::Test {
protected:
    // Each file has its own width, so the width of the loaded CGImage tells which file was read.
    // icon has a plain, a @2x and a @3x file, retina has no @3x, plain has only the base file,
    // both exists as PNG and JPEG, and art/star sits in a subfolder.
    void SetUp() override {
        // Each file's width tells which one was loaded.
        auto png = [](size_t width) { return text(PNGCodec::encode(solid(width, 1)).value()); };
        for (const auto& [name, width] :
             std::vector<std::pair<std::string, size_t>>{{"icon.png", 10},
                                                         {"icon@2x.png", 20},
                                                         {"icon@3x.png", 30},
                                                         {"retina.png", 11},
                                                         {"retina@2x.png", 22},
                                                         {"plain.png", 12},
                                                         {"both.png", 13},
                                                         {"art/star.png", 14}}) {
            bundle_.write(name, png(width));
        }
        // photo exists only as a JPEG, and broken.png holds text so that decoding fails.
        bundle_.write("photo.jpg", text(JPEGCodec::encode(solid(40, 8), 0.8).value()));
        bundle_.write("both.jpg", text(JPEGCodec::encode(solid(41, 8), 0.8).value()));
        bundle_.write("broken.png", "not an image");
        // imageNamed looks in the main bundle, which is now this folder.
        NSBundle::setMainBundlePath(bundle_.path());
    }
    void TearDown() override {
        NSBundle::setMainBundlePath(MP_TEST_BUNDLE_DIR);
        UIScreen::configureMainScreen({375, 667}, 2);
    }

    TempFolder bundle_;
};

// At 3x, retina has no @3x, so its @2x file (22 wide) is used at scale 2. At 3x, plain falls back
// to its base file at scale 1. Asking for both picks the PNG (13) over the JPEG. Names given with
// an extension or a subfolder also resolve.
TEST_F(UIImageNamed, PrefersTheScreensScaleThenTwiceThenPlain) {
    const struct {
        double screenScale;
        const char* name;
        size_t width; // of the file loaded
        double scale;
    } cases[] = {
        {2, "icon", 20, 2},      {3, "icon", 30, 3},  {1, "icon", 10, 1},     {3, "retina", 22, 2},
        {1, "retina", 11, 1},    {3, "plain", 12, 1}, {2, "icon.png", 20, 2}, {2, "photo", 40, 1},
        {2, "photo.jpg", 40, 1}, {2, "both", 13, 1},  {2, "art/star", 14, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.screenScale << "x");
        // Each case sets the screen scale before the lookup, because the preferred suffix follows
        // it.
        UIScreen::configureMainScreen({375, 667}, c.screenScale);
        const auto image = UIImage::imageNamed(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->cgImage()->width(), c.width);
        EXPECT_EQ(image->scale(), c.scale);
    }
}

TEST_F(UIImageNamed, KeepsLoadedImages) {
    const auto first = UIImage::imageNamed("icon");
    // Once the file is gone, an equal result can only come from images kept after the first load.
    std::filesystem::remove(bundle_.file("icon@2x.png"));
    EXPECT_EQ(UIImage::imageNamed("icon"), first);
}

// A missing name logs the name and the bundle path. A broken file logs its full path and the
// decoder's reason. Both give null and exactly one line.
TEST_F(UIImageNamed, MissingAndBrokenImagesAreLogged) {
    const struct {
        const char* name;
        std::vector<std::string> mentions;
    } cases[] = {
        {"missing", {"missing", bundle_.path()}},
        {"broken", {bundle_.file("broken.png"), "not a PNG or JPEG file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        EXPECT_EQ(UIImage::imageNamed(c.name), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        for (const auto& mention : c.mentions) {
            EXPECT_NE(log.lines()[0].find(mention), std::string::npos) << log.lines()[0];
        }
    }
}

} // namespace
