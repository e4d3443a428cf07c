/*
 * Checks ErrorOr, which holds either a value or an error with a domain, a code and a description.
 * A caller passes an error on by returning error(), or by using TRY, which yields the value or
 * returns early with the first error. The small helpers half, describedHalf, requireEven and
 * quarter build each case. value() on an error stops the program and names the error.
 */
#include "platform/foundation/ErrorOr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kDomain = "TestErrorDomain";

// An odd number yields code 7. For example, half(3) gives "3 is odd" and half(8) gives 4. Negative
// odd numbers also fail, since -3 % 2 is -1.
ErrorOr<int> half(int number) {
    if (number % 2 != 0) {
        return makeError(kDomain, 7, std::to_string(number) + " is odd");
    }
    return number / 2;
}

// Hands an error on unchanged, as callers do.
ErrorOr<std::string> describedHalf(int number) {
    auto result = half(number);
    if (result.hasError()) {
        // The error alone converts into the differently typed ErrorOr<std::string>.
        return result.error();
    }
    return "half is " + std::to_string(result.value());
}

TEST(ErrorOr, HoldsAValueOrAnErrorWithDomainCodeAndDescription) {
    const auto value = half(8);
    ASSERT_FALSE(value.hasError());
    EXPECT_EQ(value.error(), nullptr);
    EXPECT_EQ(value.value(), 4);

    const auto failure = half(3);
    ASSERT_TRUE(failure.hasError());
    EXPECT_EQ(failure.error()->domain(), kDomain);
    EXPECT_EQ(failure.error()->code(), 7);
    EXPECT_EQ(failure.error()->localizedDescription(), "3 is odd");
    // The description has the form: Error Domain=<domain> Code=<code> "<text>".
    EXPECT_EQ(failure.error()->description(), "Error Domain=TestErrorDomain Code=7 \"3 is odd\"");
}

TEST(ErrorOr, AnErrorIsHandedOnUnchangedAndAValueIsUsed) {
    const auto outer = describedHalf(5);
    ASSERT_TRUE(outer.hasError());
    EXPECT_EQ(outer.error()->description(), half(5).error()->description());
    EXPECT_EQ(describedHalf(6).value(), "half is 3");
}

TEST(ErrorOr, TheValueOfATemporaryIsMovedOut) {
    auto make = [] { return ErrorOr<std::unique_ptr<int>>(std::make_unique<int>(42)); };
    // value() on a temporary moves the unique_ptr out, which a copy could not do.
    std::unique_ptr<int> owned = make().value();
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(*owned, 42);
}

TEST(ErrorOr, VoidIsSuccessOrAnError) {
    // A default-built ErrorOr<void> counts as success.
    const ErrorOr<void> done;
    EXPECT_FALSE(done.hasError());
    EXPECT_EQ(done.error(), nullptr);
    const ErrorOr<void> failed = makeError(kDomain, 1, "no");
    ASSERT_TRUE(failed.hasError());
    EXPECT_EQ(failed.error()->localizedDescription(), "no");
}

ErrorOr<void> requireEven(int number) {
    if (number % 2 != 0) {
        return makeError(kDomain, 8, std::to_string(number) + " is not even");
    }
    return {};
}

// Halves twice through TRY, counting the steps it reached.
ErrorOr<std::string> quarter(int number, int& steps) {
    ++steps;
    const int halved = TRY(half(number));
    ++steps;
    TRY(requireEven(halved));
    ++steps;
    return std::to_string(TRY(half(halved)));
}

TEST(ErrorOr, TryYieldsTheValueOrReturnsTheFirstError) {
    const struct {
        int number;
        const char* quarter; // null for an error
        const char* error;
        int steps;
    } cases[] = {
        {12, "3", nullptr, 3},
        {6, nullptr, "Error Domain=TestErrorDomain Code=8 \"3 is not even\"", 2},
        {5, nullptr, "Error Domain=TestErrorDomain Code=7 \"5 is odd\"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        int steps = 0;
        const auto outcome = quarter(c.number, steps);
        EXPECT_EQ(steps, c.steps) << "nothing after the first error runs";
        if (c.quarter) {
            EXPECT_EQ(outcome.value(), c.quarter);
        } else {
            ASSERT_TRUE(outcome.hasError());
            EXPECT_EQ(outcome.error()->description(), c.error);
        }
    }
}

TEST(ErrorOr, TryEvaluatesOnceMovesATemporaryAndLeavesANamedOutcomeWhole) {
    int made = 0;
    // `made` counts the calls to make, so made == 1 shows that TRY evaluated its argument only
    // once.
    auto make = [&]() -> ErrorOr<std::unique_ptr<int>> { return std::make_unique<int>(++made); };
    auto take = [&]() -> ErrorOr<int> { return *TRY(make()); };
    EXPECT_EQ(take().value(), 1);
    EXPECT_EQ(made, 1);

    const ErrorOr<std::string> named = std::string("kept");
    // TRY on a named const outcome copies the value, so `named` still holds "kept" afterwards.
    auto copy = [&]() -> ErrorOr<std::string> { return TRY(named) + " and copied"; };
    EXPECT_EQ(copy().value(), "kept and copied");
    EXPECT_EQ(named.value(), "kept");
}

TEST(ErrorOrDeathTest, TheValueOfAnErrorStopsTheProgramNamingTheError) {
    // The threadsafe style re-runs the test binary for each death check, rather than forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)half(1).value(), "TestErrorDomain Code=7 \"1 is odd\"");
    // value() on a failed ErrorOr<void> stops the program too.
    EXPECT_DEATH(requireEven(3).value(), "TestErrorDomain Code=8 \"3 is not even\"");
}

} // namespace
