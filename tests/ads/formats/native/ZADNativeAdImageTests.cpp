// Native image assets: which image objects the server may give (http and https only), the
// lists and the loader options built on them, and the download against a loopback server
// with its error texts and its deadline against one that never ends its answer.
#include "ads/formats/public/ZADNativeAdImage.h"

#include "ads/formats/public/ZADNativeAdImageAdLoaderOptions.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLError.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/ads/core/HostileAdServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Builds the smallest image object, a dictionary holding only "url", so "require" and "scale" take
// their defaults: the first case below shows these as required and scale 1.
PlistValue imageObject(const std::string& url) {
    return PlistValue::Dictionary{{"url", url}};
}

// A 4x2 opaque PNG.
std::vector<uint8_t> smallPng() {
    // Every pixel gets the same value, so only the 4x2 pixel size matters; the scale-2 download
    // test relies on it to expect a 2x1 point size.
    auto image = UIImage::imageWithCGImage(makeImage(4, 2, CGImagePixelFormat::ARGB32Premultiplied,
                                                     [](size_t, size_t) { return 0xff336699u; }));
    // The PNG encoding is taken as present; an empty optional here would be undefined behaviour,
    // not a failed test.
    return *UIImagePNGRepresentation(image);
}

// Each case says whether an image is made and, if so, the required flag and scale it must report;
// the last two fields are not read for cases that make nothing.
TEST(NativeAdImageTest, ImageObjectsGiveAnImageOnlyWithAnHttpOrHttpsURL) {
    struct Case {
        const char* name;
        PlistValue object;
        bool made;
        bool required;
        double scale;
    };
    // The upper-case scheme is accepted, so the scheme check ignores case. A "require" or "scale"
    // of the wrong type falls back to its default instead of refusing the object. Every scheme
    // other than http and https is refused, and so are a missing or non-string url and a value
    // that is not a dictionary.
    const Case cases[] = {
        {"url alone", imageObject("http://ads.example/a.png"), true, true, 1.0},
        {"https, optional, scale 2",
         PlistValue::Dictionary{
             {"url", "https://ads.example/a.png"}, {"require", false}, {"scale", 2}},
         true, false, 2.0},
        {"upper-case scheme", imageObject("HTTPS://ads.example/a.png"), true, true, 1.0},
        {"wrong types keep the defaults",
         PlistValue::Dictionary{
             {"url", "http://ads.example/a.png"}, {"require", "no"}, {"scale", "3"}},
         true, true, 1.0},
        {"no url", PlistValue::Dictionary{{"scale", 2}}, false, false, 0},
        {"url not a string", PlistValue::Dictionary{{"url", 7}}, false, false, 0},
        {"not a URL", imageObject("not a url"), false, false, 0},
        {"a local file", imageObject("file:///etc/passwd"), false, false, 0},
        {"a script", imageObject("javascript:alert(1)"), false, false, 0},
        {"ftp", imageObject("ftp://ads.example/a.png"), false, false, 0},
        {"not an object", PlistValue("http://ads.example/a.png"), false, false, 0},
    };
    for (const auto& c : cases) {
        const auto image = ZADNativeAdImage::initWithDictionary(c.object);
        // ASSERT ends the whole loop at the first case that is made, or refused, wrongly.
        ASSERT_EQ(image != nullptr, c.made) << c.name;
        if (image) {
            EXPECT_EQ(image->isRequired(), c.required) << c.name;
            EXPECT_EQ(image->scale(), c.scale) << c.name;
            // The URL comes back exactly as given, upper-case scheme included. The "url" lookup
            // only runs for made cases, and every made case has a string url.
            EXPECT_EQ(image->imageURL()->absoluteString(), *c.object["url"].string()) << c.name;
            // Building an image downloads nothing: image() stays empty until a load succeeds.
            EXPECT_FALSE(image->image()) << c.name;
        }
    }
}

TEST(NativeAdImageTest, ImageListsKeepTheFirstImageOrEveryImageUpToTheLimit) {
    // Options that ask for every image; "single" keeps the default, which keeps one image.
    auto multiple = ZADNativeAdImageAdLoaderOptions::init();
    multiple->setShouldRequestMultipleImages(true);
    auto single = ZADNativeAdImageAdLoaderOptions::init();
    const auto url = [](int i) { return "http://ads.example/" + std::to_string(i) + ".png"; };
    PlistValue::Array three{imageObject(url(0)), imageObject(url(1)), imageObject(url(2))};
    // The first element is refused for its file URL. In single mode this gives no list at all, not
    // the next element. In multiple mode the bad element is skipped.
    PlistValue::Array badFirst{imageObject("file:///x"), imageObject(url(1))};
    // Twenty-five valid objects, to show that multiple mode stops at ten.
    PlistValue::Array many;
    for (int i = 0; i < 25; ++i) {
        many.push_back(imageObject(url(i)));
    }
    struct Case {
        const char* name;
        PlistValue::Array list;
        std::shared_ptr<ZADNativeAdImageAdLoaderOptions> options;
        std::vector<std::string> urls; // empty: no list
    };
    std::vector<std::string> firstTen;
    for (int i = 0; i < 10; ++i) {
        firstTen.push_back(url(i));
    }
    // Null options behave as the defaults do: only the first image.
    const Case cases[] = {
        {"three, default options", three, single, {url(0)}},
        {"three, no options", three, nullptr, {url(0)}},
        {"three, multiple", three, multiple, {url(0), url(1), url(2)}},
        {"a bad first element, single", badFirst, single, {}},
        {"a bad first element, multiple", badFirst, multiple, {url(1)}},
        {"empty", {}, multiple, {}},
        {"twenty-five, multiple", many, multiple, firstTen},
    };
    for (const auto& c : cases) {
        const auto images =
            ZADNativeAdImage::nativeAdImagesFromImageConfigurationArrayOptions(c.list, c.options);
        // An input with nothing usable, the empty one included, gives nullopt rather than an empty
        // vector.
        ASSERT_EQ(images.has_value(), !c.urls.empty()) << c.name;
        if (!images) {
            continue;
        }
        std::vector<std::string> urls;
        for (const auto& image : *images) {
            urls.push_back(image->imageURL()->absoluteString());
        }
        EXPECT_EQ(urls, c.urls) << c.name;
    }
}

TEST(NativeAdImageTest, LoaderOptionsAskForAnOrientationAndCopyEveryChoice) {
    auto options = ZADNativeAdImageAdLoaderOptions::init();
    // Only 1 and 2 map to wire values. 0 and out-of-range values (3, -1) give no request
    // parameters at all, not an empty dictionary.
    const std::pair<long, std::optional<std::string>> orientations[] = {{0, std::nullopt},
                                                                        {1, "portrait"},
                                                                        {2, "landscape"},
                                                                        {3, std::nullopt},
                                                                        {-1, std::nullopt}};
    for (const auto& [orientation, wire] : orientations) {
        options->setPreferredImageOrientation(orientation);
        const auto parameters = options->requestParameters();
        ASSERT_EQ(parameters.has_value(), wire.has_value()) << orientation;
        if (wire) {
            EXPECT_EQ(*parameters, (PlistValue::Dictionary{{"native_image_orientation", *wire}}));
        }
    }
    // Three non-default settings are set, so that the copy can be shown to carry each one.
    options->setPreferredImageOrientation(2);
    options->setDisableImageLoading(true);
    options->setShouldRequestMultipleImages(true);
    // copy() returns a base pointer; the cast checks that the copy has the same type, and
    // EXPECT_NE checks that it is a new object.
    const auto copy = std::dynamic_pointer_cast<ZADNativeAdImageAdLoaderOptions>(options->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, options);
    EXPECT_TRUE(copy->disableImageLoading());
    EXPECT_TRUE(copy->shouldRequestMultipleImages());
    EXPECT_EQ(copy->preferredImageOrientation(), 2);
}

class NativeAdImageDownloadTest : public ::testing::Test {
public:
    void SetUp() override {
        // Each route captures its body by value and always answers image/png, so the decoder alone
        // decides whether a body is a picture.
        const auto serve = [this](const std::string& path, std::vector<uint8_t> body) {
            server.server().Get(path, [body](const httplib::Request&, httplib::Response& response) {
                response.set_content(std::string(body.begin(), body.end()), "image/png");
            });
        };
        serve("/small.png", smallPng());
        serve("/empty.png", {});
        serve("/garbage.png", {'g', 'a', 'r', 'b', 'a', 'g', 'e'});
        // A valid PNG whose header is rewritten to claim 30000 x 30000 pixels.
        serve("/huge.png", pngWithSize(smallPng(), 30000, 30000));
        // Routes are registered before the server starts.
        ASSERT_TRUE(server.start());
    }

    // EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning void; a
    // refused URL yields null and a later failure.
    std::shared_ptr<ZADNativeAdImage> imageAt(const std::string& path, double scale = 1) {
        auto image = ZADNativeAdImage::initWithDictionary(
            PlistValue::Dictionary{{"url", server.url(path)}, {"scale", scale}});
        EXPECT_TRUE(image);
        return image;
    }

    // Loads and returns the error the handler got; counts the handler's calls.
    std::shared_ptr<NSError> load(const std::shared_ptr<ZADNativeAdImage>& image) {
        std::shared_ptr<NSError> result;
        int calls = 0;
        // The handler captures the locals by reference. That is only valid because runUntilIdle
        // below drains the load before this function returns.
        image->loadImageWithCompletionHandler([&](std::shared_ptr<NSError> error) {
            result = std::move(error);
            ++calls;
        });
        // Completion must be deferred to a later turn, never called synchronously, even when the
        // result is already known.
        EXPECT_EQ(calls, 0) << "called inside the call";
        environment.runUntilIdle();
        EXPECT_EQ(calls, 1);
        return result;
    }

    LoopbackServer server;
    TaskEnvironment environment;
};

TEST_F(NativeAdImageDownloadTest, APngBecomesTheImageAtTheImagesScale) {
    // Scale 2 turns the 4x2 pixel PNG into a 2x1 point image: point size is pixels divided by
    // scale.
    const auto image = imageAt("/small.png", 2);
    EXPECT_FALSE(load(image));
    ASSERT_TRUE(image->image());
    EXPECT_EQ(image->image()->scale(), 2);
    EXPECT_EQ(image->image()->size(), CGSizeMake(2, 1));

    // A second load keeps the picture and still answers on a later turn.
    const auto first = image->image();
    EXPECT_FALSE(load(image));
    EXPECT_EQ(image->image(), first);
}

TEST_F(NativeAdImageDownloadTest, BodiesThatGiveNoPictureFailWithTheByteCount) {
    // The reported count is the bytes received: 0, the 7 bytes of "garbage", and the full length
    // of the rewritten PNG.
    const std::pair<const char*, size_t> cases[] = {
        {"/empty.png", 0},
        {"/garbage.png", 7},
        // The header claims 900 million pixels: refused before any is allocated.
        {"/huge.png", pngWithSize(smallPng(), 30000, 30000).size()},
    };
    for (const auto& [path, bytes] : cases) {
        const auto image = imageAt(path);
        const auto error = load(image);
        ASSERT_TRUE(error) << path;
        // Empty, undecodable and oversized bodies all share one private-domain error, code 2.
        EXPECT_EQ(error->domain(), "com.zivido.ads.private") << path;
        EXPECT_EQ(error->code(), 2) << path;
        // The message embeds image->description(), which holds the object's address, scale and URL
        // (see the last test).
        EXPECT_EQ(error->localizedDescription(), "Failed to load " + image->description() +
                                                     ". Received " + std::to_string(bytes) +
                                                     " bytes.")
            << path;
        EXPECT_FALSE(image->image()) << path;
    }
}

TEST_F(NativeAdImageDownloadTest, ConnectionErrorsAndRefusedURLsReachTheHandler) {
    // Nobody listens on the port of a server that has stopped.
    std::string unreachable;
    {
        // The server is destroyed at the end of the block, so its URL points at a port with no
        // listener.
        LoopbackServer gone;
        ASSERT_TRUE(gone.start());
        unreachable = gone.url("/a.png");
    }
    auto image = ZADNativeAdImage::initWithDictionary(imageObject(unreachable));
    auto error = load(image);
    ASSERT_TRUE(error);
    // A transport failure keeps the URL system's own error domain and does not become the private
    // code 2.
    EXPECT_EQ(error->domain(), NSURLErrorDomain);

    // An adapter may set any URL; a local file is never read.
    image->setImageURL(NSURL::URLWithString("file:///etc/hostname"));
    error = load(image);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "com.zivido.ads.private");
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(error->localizedDescription(),
              "Couldn't create URL request for file:///etc/hostname.");
    // A null URL prints as "(null)" in the message.
    image->setImageURL(nullptr);
    EXPECT_EQ(load(image)->localizedDescription(), "Couldn't create URL request for (null).");
}

// The loader's own time-out counts only silence: a trickle never reaches it, and silence
// only after the request's interval of real time.
TEST(NativeAdImageDeadlineTest, ADownloadThatNeverEndsFailsAsTimedOutAtTheDeadline) {
    HostileAdServer server;
    TaskEnvironment environment;
    // Both paths run against the same server, so each answer is checked against the same deadline.
    for (const char* path : {"/silent", "/trickle"}) {
        SCOPED_TRACE(path);
        const bool trickles = std::string(path) == "/trickle";
        auto image = ZADNativeAdImage::initWithDictionary(imageObject(server.url(path)));
        ASSERT_TRUE(image);
        std::vector<std::shared_ptr<NSError>> answers;
        image->loadImageWithCompletionHandler(
            [&](std::shared_ptr<NSError> error) { answers.push_back(std::move(error)); });
        if (trickles) {
            // Waits until three pieces have been trickled, so bytes are flowing before time is
            // advanced.
            server.waitForTrickled(3);
        }
        // Half a second before kDownloadDeadline nothing has answered, even while bytes keep
        // arriving.
        environment.fastForwardMainLoopBy(ZADNativeAdImage::kDownloadDeadline - 0.5);
        EXPECT_TRUE(answers.empty());
        // At the deadline exactly one answer arrives, a timed-out error from the URL error domain.
        environment.fastForwardMainLoopBy(0.5);
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0]);
        EXPECT_EQ(answers[0]->domain(), NSURLErrorDomain);
        EXPECT_EQ(answers[0]->code(), NSURLErrorTimedOut);
        EXPECT_FALSE(image->image());
        if (trickles) {
            // Confirms that the client, not the server, closed the trickling connection once the
            // deadline fired.
            server.waitForTrickleStoppedByClient(); // the download itself ended
        }
        // Any late completion from the cancelled transfer would show up here as a second answer.
        environment.runUntilIdle();
        EXPECT_EQ(answers.size(), 1u) << "the cancelled download answers nobody";
    }
}

TEST(NativeAdImageTest, DescriptionNamesTheScaleAndURL) {
    const auto image = ZADNativeAdImage::initWithDictionary(
        PlistValue::Dictionary{{"url", "http://ads.example/a.png"}, {"scale", 1.5}});
    const auto text = image->description();
    // rfind with position 0 is a starts-with check; the object's address follows the prefix.
    EXPECT_EQ(text.rfind("<ZADNativeAdImage: 0x", 0), 0u) << text;
    // Scale is printed with six decimals, so 1.5 reads "1.500000".
    EXPECT_NE(text.find(" scale: 1.500000 URL: http://ads.example/a.png>"), std::string::npos)
        << text;
}

} // namespace
