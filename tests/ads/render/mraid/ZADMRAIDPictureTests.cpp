// A creative's picture for the photo album: asked for only after the user touched the ad,
// only from a web address, with the user's permission; downloaded once, size-capped,
// and reported stored only once the album has it.
#include "ads/render/mraid/ZADMRAIDPicture.h"
#include "ads/render/opener/ZADOpenerPictureAction.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ads/render/MRAIDOpenerTest.h"

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PictureTest : public MRAIDOpenerTest {
protected:
    void SetUp() override {
        // A 4 x 4 image of one opaque colour, encoded below as PNG so that /picture.png and /huge
        // serve a real picture.
        auto image =
            UIImage::imageWithCGImage(makeImage(4, 4, CGImagePixelFormat::ARGB32Premultiplied,
                                                [](size_t, size_t) { return 0xFF3366CCU; }));
        const std::string png = [&] {
            auto data = UIImagePNGRepresentation(image);
            return std::string(data->begin(), data->end());
        }();
        // Every route counts its request, so a test can tell whether a download happened and how
        // often.
        auto count = [this](const httplib::Request&) { ++hits; };
        server.server().Get("/picture.png", [png, count](const httplib::Request& request,
                                                         httplib::Response& response) {
            count(request);
            response.set_content(png, "image/png");
        });
        // Answers with no body, which the picture loader reports as an empty response.
        server.server().Get("/empty", [count](const httplib::Request& request, httplib::Response&) {
            count(request);
        });
        // Serves HTML, which the loader reports as not an image.
        server.server().Get("/page",
                            [count](const httplib::Request& request, httplib::Response& response) {
                                count(request);
                                response.set_content("<p>no picture</p>", "text/html");
                            });
        // A real picture, padded past the cap (a decoder stops at the picture's end).
        server.server().Get(
            "/huge", [png, count](const httplib::Request& request, httplib::Response& response) {
                count(request);
                // The padding alone equals the cap, so the body is over the cap by the PNG's
                // length.
                response.set_content(png + std::string(ZADMRAIDPicture::kMaximumImageSize, '\0'),
                                     "image/png");
            });
        ASSERT_TRUE(server.start());
        // adView is set touched only after the base SetUp, and the server is started before it.
        MRAIDOpenerTest::SetUp();
        // Every test starts with a touched ad; OnlyATouchedAdAndAWebAddressMayAsk clears this
        // first.
        adView->setTouched(true);
    }

    // Returns the first alert among the window's subviews, or null if there is none.
    std::shared_ptr<UIAlertView> shownAlert() const {
        for (const auto& view : stage->window->subviews()) {
            if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) {
                return alert;
            }
        }
        return nullptr;
    }
    // The page asks to store the picture at `path` of the server, and the user answers.
    void store(const std::string& path, const char* answer) {
        // The permission alert must already be among the window's subviews when this call returns,
        // because it is looked up without running the environment.
        opener->openPromptToStorePictureAtURL(NSURL::URLWithString(server.url(path)));
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Permission");
        EXPECT_EQ(alert->message(), "The ad is requesting to save an image in your photo album.");
        // The loop runs only after the tap, so any download and save triggered by the answer
        // finish before store returns.
        ASSERT_TRUE(alert->tapButtonWithTitle(answer));
        environment.runUntilIdle();
    }
    // Counts the entries in the home's Album directory; returns 0 when Album is missing or is not
    // a directory.
    size_t albumPictures() const {
        std::error_code error;
        const std::filesystem::path album = std::filesystem::path(home.path()) / "Album";
        if (!std::filesystem::is_directory(album, error)) {
            return 0;
        }
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(album),
                                                 std::filesystem::directory_iterator()));
    }

    // Atomic because it is incremented from the server's request handlers while the test reads it.
    std::atomic<int> hits = 0;
    LoopbackServer server;
};

TEST_F(PictureTest, SaveStoresThePictureInTheAlbum) {
    store("/picture.png", "Save");
    // One request: the picture is downloaded once and stored once.
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(albumPictures(), 1U);
    EXPECT_THAT(recorder->errors, IsEmpty());
    // Once the save finishes, the opener keeps no download pending.
    EXPECT_THAT(opener->pendingPictureDownloads(), IsEmpty());
}

TEST_F(PictureTest, CancelDownloadsNothingAndTellsThePage) {
    store("/picture.png", "Cancel");
    // Cancel happens before any request, so the server is never hit.
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(albumPictures(), 0U);
    EXPECT_THAT(recorder->errors,
                ElementsAre("storePicture: User denied permission to save images."));
    EXPECT_THAT(opener->pendingPictureDownloads(), IsEmpty());
}

TEST_F(PictureTest, ABodyThatIsNoPictureStoresNothing) {
    const struct {
        const char* path;
        const char* why;
    } cases[] = {
        {"/empty", "The response is empty."},
        {"/page", "The response is not an image."},
        {"/huge", ""}, // the loader's own refusal of a body over the cap
    };
    // Errors are cleared on each pass, so exactly one error is expected for each bad body.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        recorder->errors.clear();
        store(c.path, "Save");
        ASSERT_EQ(recorder->errors.size(), 1U);
        // StartsWith lets the /huge case, whose reason is empty here, carry whatever text the
        // loader's own refusal adds.
        EXPECT_THAT(recorder->errors[0], testing::StartsWith("storePicture: Failed to load " +
                                                             server.url(c.path) + ". " + c.why));
        EXPECT_EQ(albumPictures(), 0U);
    }
}

// The page hears success only when the album took the picture: here the home's Album is a
// file, so the save fails and the page hears why, and nothing else.
TEST_F(PictureTest, AFailedSaveIsAFailureNotASuccess) {
    // A plain file named Album makes the save fail, and albumPictures reports 0.
    ASSERT_TRUE(NSData::writeToFileAtomically({'x'}, home.path() + "/Album"));
    std::vector<std::string> told;
    struct Listener : ZADMRAIDPictureDelegate {
        std::vector<std::string>* told;
        void MRAIDPictureDidStorePictureWithURL(ZADMRAIDPicture&,
                                                const std::shared_ptr<NSURL>&) override {
            told->push_back("stored");
        }
        void MRAIDPictureFailedToStorePictureWithURLMessage(ZADMRAIDPicture&,
                                                            const std::shared_ptr<NSURL>&,
                                                            const std::string&) override {
            told->push_back("failed");
        }
    };
    auto listener = std::make_shared<Listener>();
    listener->told = &told;
    auto picture = ZADMRAIDPicture::initWithURL(NSURL::URLWithString(server.url("/picture.png")));
    picture->setDelegate(listener);
    // The download is driven directly, outside the opener, so only the delegate hears the outcome.
    picture->downloadImageWithURL(picture->pictureURL());
    environment.runUntilIdle();
    EXPECT_EQ(hits, 1);
    // Only "failed" is heard, and no "stored" before or after it.
    EXPECT_THAT(told, ElementsAre("failed"));

    // The same failure through the opener gives the page one storePicture error and leaves nothing
    // pending.
    store("/picture.png", "Save");
    ASSERT_EQ(recorder->errors.size(), 1U);
    EXPECT_THAT(recorder->errors[0], testing::StartsWith("storePicture: "));
    EXPECT_THAT(opener->pendingPictureDownloads(), IsEmpty());
}

TEST_F(PictureTest, OnePictureIsDownloadedOnceWhateverTheTaps) {
    auto picture = ZADMRAIDPicture::initWithURL(NSURL::URLWithString(server.url("/picture.png")));
    // Two requests to store the same picture object put up two alerts.
    picture->storeInPhotoAlbum();
    picture->storeInPhotoAlbum();
    std::vector<std::shared_ptr<UIAlertView>> alerts;
    for (const auto& view : stage->window->subviews()) {
        if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) {
            alerts.push_back(alert);
        }
    }
    // Both alerts are answered Save, but the object's download starts only once: one request and
    // one album entry.
    ASSERT_EQ(alerts.size(), 2U);
    for (const auto& alert : alerts) {
        ASSERT_TRUE(alert->tapButtonWithTitle("Save"));
    }
    environment.runUntilIdle();
    EXPECT_TRUE(picture->downloadStarted());
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(albumPictures(), 1U);

    // The opener asks once per URL while a request for it is under way, and for a few
    // pictures at once: a page cannot stack questions without end.
    opener->openPromptToStorePictureAtURL(NSURL::URLWithString(server.url("/picture.png")));
    opener->openPromptToStorePictureAtURL(NSURL::URLWithString(server.url("/picture.png")));
    EXPECT_EQ(opener->pendingPictureDownloads().size(), 1U);
    EXPECT_THAT(recorder->errors, IsEmpty());
    // Adding the query string makes each of the 10 URLs distinct. Together with the first URL that
    // gives 11, so the cap is filled and the remaining 11 minus the cap are refused, one error
    // each.
    for (int i = 0; i < 10; ++i) {
        opener->openPromptToStorePictureAtURL(
            NSURL::URLWithString(server.url("/picture.png?" + std::to_string(i))));
    }
    EXPECT_EQ(opener->pendingPictureDownloads().size(),
              ZADOpenerPictureAction::kMaximumPendingPictures);
    EXPECT_EQ(recorder->errors.size(), 11 - ZADOpenerPictureAction::kMaximumPendingPictures);
}

TEST_F(PictureTest, OnlyATouchedAdAndAWebAddressMayAsk) {
    // The untouched ad is refused before the URL matters: no alert, and the first error.
    adView->setTouched(false);
    opener->openPromptToStorePictureAtURL(NSURL::URLWithString(server.url("/picture.png")));
    EXPECT_FALSE(shownAlert());
    adView->setTouched(true);
    for (const char* local :
         {"file:///etc/hosts", "data:image/png;base64,AAAA", "ftp://x.test/a.png"}) {
        // File, data and ftp addresses each give "Could not initialize picture download", because
        // initWithURL returns null for them.
        opener->openPromptToStorePictureAtURL(NSURL::URLWithString(local));
        EXPECT_FALSE(ZADMRAIDPicture::initWithURL(NSURL::URLWithString(local))) << local;
    }
    EXPECT_FALSE(shownAlert());
    EXPECT_THAT(recorder->errors,
                ElementsAre("storePicture: Saving pictures is not allowed until the user interacts "
                            "with the ad.",
                            "storePicture: Could not initialize picture download.",
                            "storePicture: Could not initialize picture download.",
                            "storePicture: Could not initialize picture download."));
    // None of these attempts reaches the server.
    EXPECT_EQ(hits, 0);
}

// A picture without an address fails when it would download.
TEST_F(PictureTest, NoAddressFailsWhenTheDownloadWouldStart) {
    // A null address still shows the permission alert; the failure comes only when Save would
    // start the download.
    opener->openPromptToStorePictureAtURL(nullptr);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapButtonWithTitle("Save"));
    EXPECT_THAT(recorder->errors, ElementsAre("storePicture: No image URL to store."));
}

} // namespace
