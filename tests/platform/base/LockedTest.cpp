/*
 * Tests Locked from several threads and alone. Concurrent increments through withLock must all be
 * counted, and strings stored and loaded at the same time must never come back mixed. It also
 * checks that exchange returns the value held before.
 */
#include "platform/base/Locked.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LockedTest, ChangesFromSeveralThreadsAreNeitherLostNorTorn) {
    Locked<std::map<std::string, int>> counts;
    Locked<std::string> latest;
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string name(16, static_cast<char>('a' + t));
            for (int round = 0; round < kRounds; ++round) {
                counts.withLock([](auto& held) { ++held["all"]; });
                latest.store(name);
                const std::string seen = latest.load();
                EXPECT_EQ(seen.find_first_not_of(seen.front()), std::string::npos) << seen;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Four threads times 500 rounds should give exactly 2000 increments.
    EXPECT_EQ(counts.withLock([](const auto& held) { return held.at("all"); }), kThreads * kRounds);
}

TEST(LockedTest, ExchangeHandsBackWhatWasHeld) {
    Locked<std::string> requestID("first");
    EXPECT_EQ(requestID.exchange("second"), "first");
    EXPECT_EQ(requestID.load(), "second");
    requestID.store({});
    EXPECT_EQ(requestID.load(), "");
}

} // namespace
