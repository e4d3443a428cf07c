/*
 * Serves generated PNG icons from a loopback server and builds native-ad attributions that point
 * at them. The route's two captured numbers set the image's width and height. attribution() turns
 * each "WxH" string into such a URL, then runs the task environment until the downloads finish
 * before returning.
 */
#include "tests/support/ads/formats/NativeAdIconServer.h"

#include "ads/formats/native/ZADNativeAdAttribution.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

NativeAdIconServer::NativeAdIconServer() {
    server_.server().Get(R"(/icon-(\d+)x(\d+)\.png)",
                         [](const httplib::Request& request, httplib::Response& response) {
                             // matches[1] and matches[2] are the regex groups, so
                             // "/icon-16x24.png" yields a 16 by 24 image with every pixel the same
                             // fixed colour.
                             const auto width = std::stoul(request.matches[1]);
                             const auto height = std::stoul(request.matches[2]);
                             const auto png = *UIImagePNGRepresentation(UIImage::imageWithCGImage(
                                 makeImage(width, height, CGImagePixelFormat::ARGB32Premultiplied,
                                           [](size_t, size_t) { return 0xff1060c0u; })));
                             response.set_content(std::string(png.begin(), png.end()), "image/png");
                         });
    // Starting here means a failed start shows as a test failure while the test goes on.
    EXPECT_TRUE(server_.start());
}

std::shared_ptr<ZADNativeAdAttribution>
NativeAdIconServer::attribution(TaskEnvironment& environment, const std::string& text,
                                const std::vector<std::string>& icons,
                                PlistValue::Dictionary extra) {
    PlistValue::Array images;
    for (const auto& icon : icons) {
        images.push_back(PlistValue::Dictionary{{"url", server_.url("/icon-" + icon + ".png")}});
    }
    // "images", and "text" when given, overwrite any same-named keys in extra; an empty text
    // leaves extra's own "text", if any.
    extra["images"] = images;
    if (!text.empty()) {
        extra["text"] = text;
    }
    auto result = ZADNativeAdAttribution::initWithDictionary(PlistValue(extra));
    bool loaded = false;
    result->loadAssetsWithCompletionHandler([&](std::shared_ptr<NSError> error) {
        EXPECT_FALSE(error);
        loaded = true;
    });
    // The completion runs only as the environment runs its tasks, and loaded is captured by
    // reference, so it must be checked after running until idle.
    environment.runUntilIdle();
    EXPECT_TRUE(loaded);
    return result;
}
