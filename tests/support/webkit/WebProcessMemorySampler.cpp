/*
 * Starts a background thread on construction that reads what the web and network processes hold
 * every kIntervalMilliseconds until destruction. Each reading is folded into a locked record of
 * per-process peaks, the combined peak and the latest total, and the getters read that record
 * under the same lock.
 */
#include "tests/support/webkit/WebProcessMemorySampler.h"

#include "platform/webkit/WebKitMemoryBudget.h"
#include "platform/webkit/WebKitWebProcesses.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

WebProcessMemorySampler::WebProcessMemorySampler()
    : thread_([this](std::stop_token stop) {
          std::mutex mutex;
          std::condition_variable_any wake;
          std::unique_lock hold(mutex);
          std::vector<WebKitWebProcesses::Process> processes;
          // Destroying the sampler stops the jthread: the stop token ends this loop, and the wait
          // below returns early.
          for (unsigned sample = 0; !stop.stop_requested(); ++sample) {
              // The list costs a read for each thread of this process: taken every so often.
              if (sample % kListEverySamples == 0) {
                  processes = WebKitWebProcesses::runningWithNetworkProcess();
              }
              unsigned together = 0;
              std::map<pid_t, unsigned> held;
              for (const auto& process : processes) {
                  // A process whose reading gives nothing is left out of this sample and of its
                  // total.
                  if (auto megabytes = WebKitMemoryBudget::heldMB(process.pid)) {
                      held[process.pid] = *megabytes;
                      together += *megabytes;
                  }
              }
              seen_.withLock([&](Seen& seen) {
                  for (const auto& [pid, megabytes] : held) {
                      // operator[] starts an unseen process at 0, so its first reading becomes its
                      // peak.
                      seen.mostByProcess[pid] = std::max(seen.mostByProcess[pid], megabytes);
                  }
                  seen.mostTogether = std::max(seen.mostTogether, together);
                  seen.together = together;
                  ++seen.samples;
              });
              // The predicate is always false, so this only sleeps; a stop request wakes it at
              // once.
              wake.wait_for(hold, stop, std::chrono::milliseconds(kIntervalMilliseconds),
                            [] { return false; });
          }
      }) {}

WebProcessMemorySampler::~WebProcessMemorySampler() = default;

unsigned WebProcessMemorySampler::mostOfOneMB() const {
    return seen_.withLock([](const Seen& seen) {
        unsigned most = 0;
        for (const auto& [pid, megabytes] : seen.mostByProcess) {
            most = std::max(most, megabytes);
        }
        return most;
    });
}

unsigned WebProcessMemorySampler::mostTogetherMB() const {
    return seen_.withLock([](const Seen& seen) { return seen.mostTogether; });
}

unsigned WebProcessMemorySampler::togetherNowMB() const {
    return seen_.withLock([](const Seen& seen) { return seen.together; });
}

unsigned long WebProcessMemorySampler::samples() const {
    return seen_.withLock([](const Seen& seen) { return seen.samples; });
}
