#include "platform/foundation/NSUUID.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Each form is a version 4 UUID in its own case, and two draws differ.
TEST(NSUUIDTest, DrawsVersionFourUUIDsInEachCase) {
    const struct {
        std::string (*draw)();
        const char* shape;
    } cases[] = {
        {&NSUUID::UUIDString,
         "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"},
        {&NSUUID::lowercaseUUIDString,
         "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::string first = c.draw();
        EXPECT_TRUE(std::regex_match(first, std::regex(c.shape))) << first;
        EXPECT_NE(c.draw(), first);
    }
}

} // namespace
