/*
 * Tests the device-signals singleton: the request parameters it builds, its audio volume, its
 * advertising identifier, its system version and its start-up clean-up, plus the orientation-mask
 * codes. Before each test the fixture sets up a 320 x 568 screen at 2x, an American English locale
 * and a key window the size of that screen. Tests that need a fresh device call resetForTesting
 * before sharedInstance. Parameters are read through parametersTakenNow, which runs queued work
 * until idle after cacheStaticParameters, so the dictionary is read only once that work has
 * finished.
 */
#include "ads/signals/ZADDevice.h"

#include "ads/base/ZADOrientationCodeFromMask.h"
#include "ads/signals/ZADApplication.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/corebluetooth/CBCentralManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/mediaplayer/MPVolumeView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/utsname.h>

namespace {

// Each test gets its own task environment and home, and the window pointer keeps the key window
// alive for the whole test.
class ZADDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A phone of 320 x 568 points at 2x, held upright, in American English.
        UIScreen::configureMainScreen({320, 568}, 2);
        NSLocale::setOverride("en_US", {"en-US", "de-DE"});
        // The window takes the screen's bounds, so the key window's expected width and height
        // match the screen's 320 x 568.
        window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }

    // The parameters once the static facts are taken, with this machine's answers for
    // the hardware's name.
    PlistValue::Dictionary parametersTakenNow() {
        auto device = ZADDevice::sharedInstance();
        device->cacheStaticParameters();
        // Runs whatever cacheStaticParameters queued; reading parameters before this could find
        // facts not yet taken.
        environment.runUntilIdle();
        return device->parameters();
    }

    // The expected submodel is taken from uname's machine field on the machine running the test,
    // so the test does not depend on any one host.
    static std::string machine() {
        utsname name{};
        uname(&name);
        return name.machine;
    }

    TaskEnvironment environment;
    TestHome home;
    std::shared_ptr<UIWindow> window;
};

TEST_F(ZADDeviceTest, TheRequestsDevicePartDescribesThisDeviceUprightAndTurned) {
    struct Case {
        const char* name;
        UIInterfaceOrientation orientation;
        const char* so;
    };
    for (const Case& turn : {Case{"portrait", UIInterfaceOrientation::Portrait, "p"},
                             Case{"landscape", UIInterfaceOrientation::LandscapeLeft, "l"}}) {
        SCOPED_TRACE(turn.name);
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(turn.orientation);
        // Reset after the rotation, so each case starts from a fresh instance made in the new
        // orientation.
        ZADDevice::resetForTesting();
        PlistValue::Dictionary expected{
            {"ios_metadata", PlistValue(PlistValue::Dictionary{})},
            {"ios_info_plist", PlistValue(NSBundle::mainBundle()->infoDictionary())},
            // The bundle's version, then the platform and the bundle identifier.
            {"app_name", "19.iphone.com.mixphotos.collage"},
            {"platform", "iPhone"},
            {"submodel", machine()},
            {"hl", "en-us"},
            {"ios_audio_ports", PlistValue(PlistValue::Array{"zma_bis"})},
            {"ios_output_volume", "1"},
            {"u_so", turn.so},
            {"u_sso", "any"},
            {"u_mwsso", "any"},
            {"u_sd", "2"},
            // The screen and the key window as held upright, whichever way it is turned.
            {"u_w", "320"},
            {"u_h", "568"},
            {"ios_key_window_w", "320"},
            {"ios_key_window_h", "568"},
            {"cap_bs", 1},
            {"cap_noiap", "1"},
            {"ios_app_volume", 1.0},
            {"ios_app_muted", "0"},
            // This machine's bluetooth as the kernel shows it; the speaker is no headset.
            {"device",
             PlistValue::Dictionary{
                 {"bluetooth",
                  PlistValue::Dictionary{
                      {"state", static_cast<long>(CBCentralManager::stateOfSystem("/sys"))},
                      {"connected_devices", PlistValue::Array{}}}}}},
        };
        const auto parameters = parametersTakenNow();
        // The size check together with the lookup of every expected key means the parameters have
        // neither extra keys nor missing ones.
        EXPECT_EQ(parameters.size(), expected.size());
        for (const auto& [key, value] : expected) {
            auto found = parameters.find(key);
            ASSERT_NE(found, parameters.end()) << key;
            EXPECT_EQ(found->second, value) << key << ": " << found->second.description();
        }
    }
}

TEST_F(ZADDeviceTest, TheApplicationsAudioSettingsAndTheRadioGoWithTheRequest) {
    auto device = ZADDevice::sharedInstance();
    ZADApplication::sharedInstance()->setApplicationVolume(1.5f);
    ZADApplication::sharedInstance()->setApplicationMuted(true);
    device->setRadioAccessTechnology("CTRadioAccessTechnologyLTE");
    // A technology of nullopt stands for the radio going off after LTE was seen.
    device->setRadioAccessTechnology(std::nullopt);
    auto parameters = parametersTakenNow();
    // A volume of 1.5 was set, and 1.0 is expected in the request.
    EXPECT_EQ(parameters["ios_app_volume"], PlistValue(1.0)) << "limited to 1";
    EXPECT_EQ(parameters["ios_app_muted"], PlistValue("1"));
    // The radio went off: the last technology seen stays.
    EXPECT_FALSE(parameters.contains("ios_radio"));
    EXPECT_EQ(parameters["ios_radio_last"], PlistValue("CTRadioAccessTechnologyLTE"));
    EXPECT_FALSE(parameters.contains("cellular_country_code")) << "no carrier";
}

TEST_F(ZADDeviceTest, WithTheVolumeViewSwitchOnTheVolumeIsWhereItsSliderStands) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The switch is set before updateAudioVolume, since that call is what makes the volume view.
    defaults->setBoolForKey(true, ZADDevice::kVolumeViewKey);
    auto device = ZADDevice::sharedInstance();
    device->updateAudioVolume();
    const auto view = device->volumeView();
    ASSERT_TRUE(view);
    auto placeholder = ZADApplication::sharedInstance()->placeholderWindow();
    EXPECT_EQ(view->superview(), placeholder);
    EXPECT_EQ(view->frame(), CGRectMake(0, 600, 300, 50));
    // The volume view goes into the placeholder window, and the application's main window stays
    // the fixture's key window.
    EXPECT_EQ(ZADApplication::sharedInstance()->mainWindow(), window) << "never the main window";
    ASSERT_EQ(view->subviews().size(), 1u);
    auto slider = std::dynamic_pointer_cast<UISlider>(view->subviews().front());
    ASSERT_TRUE(slider);
    // Before any slider reading is taken, queued work runs and the volume is the session's 1.0.
    environment.runUntilIdle();
    EXPECT_EQ(device->audioVolume(), 1.0f) << "the session's volume";

    // The volume is the slider's position within its range: for minimum 2, maximum 6 and value 3,
    // (3 - 2) / (6 - 2) = 0.25. For minimum 0.5, maximum 0.5, the previous case's 0 is not kept;
    // the expected 1 matches the session's volume.
    const struct {
        float minimum, maximum, value, volume;
    } cases[] = {
        {0, 1, 0.25f, 0.25f},
        {2, 6, 3, 0.25f},
        {0, 1, 0, 0},
        {0.5f, 0.5f, 0.5f, 1}, // an empty range tells nothing
    };
    for (const auto& c : cases) {
        slider->setMinimumValue(c.minimum);
        slider->setMaximumValue(c.maximum);
        slider->setValue(c.value);
        device->updateAudioVolume();
        EXPECT_EQ(device->volumeView(), view) << "made once";
        // The same view pointer in every case shows that repeated updates reuse one view.
        EXPECT_EQ(device->audioVolume(), c.volume)
            << c.minimum << " " << c.maximum << " " << c.value;
    }
    // What the request carries, refreshed as the static facts are taken.
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    slider->setValue(0.5f);
    // A slider at 0.5 on 0..1 reaches the request as the text "0.5".
    EXPECT_EQ(parametersTakenNow()["ios_output_volume"], PlistValue("0.5"));

    // Switched off: the session's volume again, and the view leaves the window.
    defaults->setBoolForKey(false, ZADDevice::kVolumeViewKey);
    // With the switch off, the update removes the view, so the placeholder window has no subviews
    // and the session's volume is back.
    device->updateAudioVolume();
    EXPECT_FALSE(device->volumeView());
    EXPECT_TRUE(placeholder->subviews().empty());
    EXPECT_EQ(device->audioVolume(), 1.0f);
}

TEST_F(ZADDeviceTest, TheAdvertisingIdentifierLastsAcrossLaunchesAndTheLimitHidesItsDigest) {
    auto device = ZADDevice::sharedInstance();
    const std::string identifier = device->rawDeviceIdentifier();
    // The raw identifier is 36 characters and all upper case, as the lambda below checks by
    // comparing it with an upper-cased copy.
    ASSERT_EQ(identifier.size(), 36u);
    EXPECT_EQ(identifier, [&] {
        std::string upper = identifier;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return upper;
    }());
    EXPECT_EQ(device->limitAdTrackingString(), "0");
    // With tracking allowed, the digest is 32 lowercase hex digits.
    const std::string digest = device->deviceIdentifier();
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);

    ASIdentifierManager::sharedManager()->setAdvertisingTrackingEnabled(false);
    // As the next launch finds the home.
    ASIdentifierManager::resetForTesting();
    EXPECT_EQ(device->rawDeviceIdentifier(), identifier);
    EXPECT_EQ(device->limitAdTrackingString(), "1");
    EXPECT_EQ(device->deviceIdentifier(), "");
}

TEST_F(ZADDeviceTest, SystemVersionsReadAsThreeNumbers) {
    struct Case {
        const char* text;
        std::array<int64_t, 3> numbers;
        bool supported;
    };
    for (const Case& c : {Case{"7.1", {7, 1, 0}, true}, Case{"8.4.1.2", {8, 4, 1}, true},
                          Case{"6.0.0", {6, 0, 0}, true}, Case{"5.1.1", {5, 1, 1}, false},
                          Case{"10", {10, 0, 0}, true}}) {
        SCOPED_TRACE(c.text);
        UIDevice::currentDevice()->setSystemVersion(c.text);
        ZADDevice::resetForTesting();
        auto device = ZADDevice::sharedInstance();
        device->cacheStaticParameters();
        EXPECT_EQ(device->operatingSystemVersion(), c.numbers);
        EXPECT_EQ(device->OSIsSupported(), c.supported);
        // Every version counts as at least itself and not at least one minor step above itself.
        EXPECT_TRUE(device->isOSAtLeastMajorMinorPatch(c.numbers[0], c.numbers[1], c.numbers[2]));
        EXPECT_FALSE(device->isOSAtLeastMajorMinorPatch(c.numbers[0], c.numbers[1] + 1, 0));
    }
}

TEST(ZADOrientationCodeFromMaskTest, MasksHaveTheirCodes) {
    // 30 (2|4|8|16) and 12 (4|8) give "any", 24 (8|16) gives "l", and 2 or 6 (2|4) give "p". 4
    // alone and 0 give no code.
    EXPECT_EQ(ZADOrientationCodeFromMask(30), "any");
    EXPECT_EQ(ZADOrientationCodeFromMask(4 | 8), "any");
    EXPECT_EQ(ZADOrientationCodeFromMask(24), "l");
    EXPECT_EQ(ZADOrientationCodeFromMask(2), "p");
    EXPECT_EQ(ZADOrientationCodeFromMask(6), "p");
    EXPECT_EQ(ZADOrientationCodeFromMask(4), std::nullopt);
    EXPECT_EQ(ZADOrientationCodeFromMask(0), std::nullopt);
}

TEST_F(ZADDeviceTest, TheStartsCleanUpRemovesNothingThroughALinkedTemporaryFolder) {
    namespace fs = std::filesystem;
    // The home's tmp a link to a folder elsewhere, which holds a VaZerTemp of its own.
    const TempFolder outside;
    const std::string theirs = outside.write("VaZerTemp/kept.mp4", "theirs");
    fs::remove_all(home.path() + "/tmp");
    // The home's tmp becomes a symbolic link to a folder outside the home that holds its own
    // VaZerTemp.
    fs::create_symlink(outside.path(), home.path() + "/tmp");
    ZADDevice::sharedInstance();
    environment.runUntilIdle();
    // The file reached through the link must still hold its text after the device's start-up work
    // has run.
    EXPECT_EQ(TempFolder::read(theirs), "theirs");

    // In a tmp of the home's own, what an earlier launch left is removed.
    fs::remove(home.path() + "/tmp");
    const std::string left = home.path() + "/tmp/VaZerTemp/left/video.mp4";
    fs::create_directories(fs::path(left).parent_path());
    std::ofstream(left) << "left";
    // Reset so the next sharedInstance runs the start-up clean-up again, this time over the home's
    // own tmp.
    ZADDevice::resetForTesting();
    ZADDevice::sharedInstance();
    environment.runUntilIdle();
    EXPECT_FALSE(fs::exists(home.path() + "/tmp/VaZerTemp"));
}

} // namespace
