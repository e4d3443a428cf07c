// For a test whose thread must wait busy, outside any loop, for another thread's state (a
// task queued, a count taken in, a signal delivered): a wait with no deadline would hang
// the run when the state never comes, instead of failing the test.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// Yields until `done` holds; false, with the test failed naming `awaited`, when it has not
// within kLongestSpin.
bool spinUntil(const std::function<bool()>& done, const std::string& awaited);

// Far longer than another thread takes to get there on a loaded machine under the
// sanitizers.
inline constexpr std::chrono::seconds kLongestSpin{60};
