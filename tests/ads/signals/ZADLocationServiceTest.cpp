/*
 * Tests the location service singleton, mostly through fixAfterOneLoad: it sets the server and
 * ad-response switches, asks for one update, runs queued work and reads the fix the service kept.
 * The platform's location manager takes the permission, the services switch and the last known
 * position from a settings file written into the test home. Tests vary that file between loads, or
 * call the authorization callback directly, and check whether the fix is kept, forgotten or kept
 * unchanged.
 */
#include "ads/signals/ZADLocationService.h"

#include "ads/signals/ZADLocation.h"
#include "platform/corelocation/CLLocationManager.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"
#include "tests/support/ads/signals/LocationSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

class LocationServiceTest : public ::testing::Test {
protected:
    std::string settingsPath() const { return LocationSettings::pathInHome(home.path()); }
    void writeSettings(const LocationSettings& settings) const {
        // ASSERT in a void helper ends only the helper on failure, and the calling test goes on.
        ASSERT_TRUE(settings.writeToHome(home.path()));
    }
    // Both switches as given, then one load's ask for a fix, run to the end.
    std::shared_ptr<ZADLocation> fixAfterOneLoad(bool feature = true, bool publisher = true) {
        service->setFeatureEnabled(feature);
        service->setPublisherAuthorized(publisher);
        service->updateLocation();
        environment.runUntilIdle();
        return service->location();
    }

    TaskEnvironment environment;
    TestHome home;
    // Made once when the fixture is built; a test that resets the singleton must assign the new
    // instance here, or it keeps using the old one.
    std::shared_ptr<ZADLocationService> service = ZADLocationService::sharedInstance();
};

TEST_F(LocationServiceTest, AFixIsKeptOnlyWhenEverythingAllowsIt) {
    const struct {
        const char* name;
        std::optional<LocationSettings> file;
        bool feature;
        bool publisher;
        bool located;
    } cases[] = {
        {"authorised always", LocationSettings{}, true, true, true},
        {"authorised when in use",
         LocationSettings{kCLAuthorizationStatusAuthorizedWhenInUse, true,
                          CLLocation{{37.5, -122.25}, 65}},
         true, true, true},
        {"denied",
         LocationSettings{kCLAuthorizationStatusDenied, true, CLLocation{{37.5, -122.25}, 65}},
         true, true, false},
        {"restricted",
         LocationSettings{kCLAuthorizationStatusRestricted, true, CLLocation{{37.5, -122.25}, 65}},
         true, true, false},
        {"never asked (no settings file)", std::nullopt, true, true, false},
        {"services off",
         LocationSettings{kCLAuthorizationStatusAuthorizedAlways, false,
                          CLLocation{{37.5, -122.25}, 65}},
         true, true, false},
        {"server switch off", LocationSettings{}, false, true, false},
        {"ad response switch off", LocationSettings{}, true, false, false},
        {"no position known",
         LocationSettings{kCLAuthorizationStatusAuthorizedAlways, true, std::nullopt}, true, true,
         false},
        {"position on the zero lines",
         LocationSettings{kCLAuthorizationStatusAuthorizedAlways, true, CLLocation{{0, 0}, 65}},
         true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first leaves the "never asked" case with no settings at all.
        std::filesystem::remove(settingsPath());
        ZADLocationService::resetForTesting();
        service = ZADLocationService::sharedInstance();
        if (c.file) {
            writeSettings(*c.file);
        }
        auto fix = fixAfterOneLoad(c.feature, c.publisher);
        // ASSERT here keeps the value checks from reading a null fix.
        ASSERT_EQ(fix != nullptr, c.located);
        if (fix) {
            EXPECT_EQ(fix->latitude(), 37.5);
            EXPECT_EQ(fix->longitude(), -122.25);
            EXPECT_EQ(fix->accuracy(), 65);
        }
    }
}

TEST_F(LocationServiceTest, TurningASwitchOffForgetsTheFix) {
    writeSettings({});
    ASSERT_TRUE(fixAfterOneLoad());
    // An ad response without the auto-collect header.
    service->setPublisherAuthorized(false);
    environment.runUntilIdle();
    EXPECT_FALSE(service->location());

    ASSERT_TRUE(fixAfterOneLoad());
    service->setFeatureEnabled(false);
    environment.runUntilIdle();
    EXPECT_FALSE(service->location());
}

TEST_F(LocationServiceTest, AFailureKeepsTheFixAndWithdrawnPermissionForgetsIt) {
    writeSettings({});
    ASSERT_TRUE(fixAfterOneLoad());

    // The manager knows no position now: the load's ask fails, the last fix stays.
    writeSettings({kCLAuthorizationStatusAuthorizedAlways, true, std::nullopt});
    // A failed ask leaves the earlier fix in place rather than clearing it.
    EXPECT_TRUE(fixAfterOneLoad());

    // Permission still given (when in use): nothing changes; taken back: forgotten.
    auto manager = CLLocationManager::alloc();
    service->locationManagerDidChangeAuthorizationStatus(*manager,
                                                         kCLAuthorizationStatusAuthorizedWhenInUse);
    environment.runUntilIdle();
    EXPECT_TRUE(service->location());
    service->locationManagerDidChangeAuthorizationStatus(*manager, kCLAuthorizationStatusDenied);
    environment.runUntilIdle();
    EXPECT_FALSE(service->location());

    // The next load finds the permission gone as well.
    writeSettings({});
    ASSERT_TRUE(fixAfterOneLoad());
    writeSettings({kCLAuthorizationStatusDenied, true, CLLocation{{37.5, -122.25}, 65}});
    EXPECT_FALSE(fixAfterOneLoad());
}

TEST_F(LocationServiceTest, ANewFixOutsideThePreciseRangeClearsTheLastOne) {
    writeSettings({});
    ASSERT_TRUE(fixAfterOneLoad());
    // Latitude 91 is outside -90..90, so the new fix is refused and the fix from the load before
    // is cleared as well.
    writeSettings({kCLAuthorizationStatusAuthorizedAlways, true, CLLocation{{91, 10}, 65}});
    EXPECT_FALSE(fixAfterOneLoad());
}

TEST_F(LocationServiceTest, ADamagedSettingsFileIsIgnoredWithALogLine) {
    std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path());
    // A plist cut off in the middle of a key, which cannot be parsed.
    std::ofstream(settingsPath()) << "<plist><dict><key>authorizationStatus";
    CapturedLog log;
    // The damaged file reads as permission never asked.
    EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusNotDetermined);
    EXPECT_FALSE(fixAfterOneLoad());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().find("Location.plist"), std::string::npos);
}

TEST_F(LocationServiceTest, TheCopyGivenOutIsTheServicesOwnFixWithItsTime) {
    writeSettings({});
    auto first = fixAfterOneLoad();
    auto second = service->location();
    ASSERT_TRUE(first && second);
    // Two separate objects with equal contents and the same timestamp.
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->isEqual(*second));
    EXPECT_EQ(first->timestamp(), second->timestamp());
}

} // namespace
