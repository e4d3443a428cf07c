// User defaults of 200,000 and 2 million settings: the property-list reading and writing
// under them, and a launch's load and its save of one change, each beside a library doing
// the same work on the same list, its time measured in the same loop. The reading's anchor
// is libplist's reader ("vsLibplist"); the writing's is GLib's GVariant building and
// serialising the same dictionary ("vsGVariant"), since libplist's writer is quadratic in
// keys (its hash table has a fixed size: 2M keys would take it many minutes); the launch's
// is both ("vsLibraries"). "nsPerKey" staying level from 200k to 2M keys is what shows the
// work linear. A launch moves a file larger than it reads aside instead of loading it, so
// the launch's largest list is the largest that fits under that bound.
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/foundation/NSUserDefaults.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// This thread's CPU time in nanoseconds (page faults included): on a busy machine wall
// time mostly measures the other processes.
double threadNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}
// The most keys whose binary file a launch still reads (under NSUserDefaults'
// kMaxFileLength), checked by the launch benchmark.
constexpr int64_t kMostKeysALaunchReads = 250000;

// The settings and their binary file, made once per size.
struct Settings {
    PlistValue value;
    std::vector<uint8_t> file;
};

const Settings& manySettings(int64_t keys) {
    static std::map<int64_t, Settings> made;
    auto found = made.find(keys);
    if (found == made.end()) {
        PlistValue::Dictionary values;
        for (int64_t i = 0; i < keys; ++i) {
            values.emplace_hint(values.end(), "key" + std::to_string(i), i);
        }
        Settings settings{PlistValue(std::move(values)), {}};
        settings.file = NSPropertyListSerialization::dataWithPropertyList(
                            settings.value, NSPropertyListFormat::Binary, nullptr)
                            .value();
        found = made.emplace(keys, std::move(settings)).first;
    }
    return found->second;
}

// The library reading the list into its nodes, and freeing them.
void libplistRead(const std::vector<uint8_t>& bytes) {
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                   &root);
    benchmark::DoNotOptimize(root);
    plist_free(root);
}

// GLib building the same dictionary as a GVariant and serialising it.
void gvariantWrite(const PlistValue& value) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sx}"));
    for (const auto& [key, member] : *value.dictionary()) {
        g_variant_builder_add(&builder, "{sx}", key.c_str(),
                              static_cast<gint64>(member.integerValue()));
    }
    GVariant* dictionary = g_variant_ref_sink(g_variant_builder_end(&builder));
    std::vector<uint8_t> bytes(g_variant_get_size(dictionary));
    g_variant_store(dictionary, bytes.data());
    benchmark::DoNotOptimize(bytes.data());
    g_variant_unref(dictionary);
}

// Runs `ours` as the timed work and `anchor` beside it, paused, reporting the thread CPU
// time per key of both and the ratio as the counter `versus`.
template <class Ours, class Anchor>
void sideBySide(benchmark::State& state, const char* versus, Ours ours, Anchor anchor) {
    double oursTime = 0, anchorTime = 0;
    for (auto _ : state) {
        double start = threadNanoseconds();
        ours();
        oursTime += threadNanoseconds() - start;
        state.PauseTiming();
        start = threadNanoseconds();
        anchor();
        anchorTime += threadNanoseconds() - start;
        state.ResumeTiming();
    }
    const double keys = double(state.range(0));
    const double runs = double(state.iterations());
    state.counters["keys"] = keys;
    state.counters["nsPerKey"] = oursTime / runs / keys;
    state.counters["anchorNsPerKey"] = anchorTime / runs / keys;
    state.counters[versus] = oursTime / anchorTime;
}

void ReadSettings(benchmark::State& state) {
    const auto& bytes = manySettings(state.range(0)).file;
    sideBySide(
        state, "vsLibplist",
        [&] {
            benchmark::DoNotOptimize(
                NSPropertyListSerialization::propertyListWithData(bytes, nullptr));
        },
        [&] { libplistRead(bytes); });
}
BENCHMARK(ReadSettings)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void WriteSettings(benchmark::State& state) {
    const auto& settings = manySettings(state.range(0));
    sideBySide(
        state, "vsGVariant",
        [&] {
            benchmark::DoNotOptimize(NSPropertyListSerialization::dataWithPropertyList(
                settings.value, NSPropertyListFormat::Binary, nullptr));
        },
        [&] { gvariantWrite(settings.value); });
}
BENCHMARK(WriteSettings)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A launch: the defaults load from the home's file, one setting changes, and they are
// saved. Beside it the libraries read the same file and write the dictionary back.
void LaunchWithSettings(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "mp-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary home");
        return;
    }
    const std::string home = pattern;
    const std::string preferences = home + "/Library/Preferences";
    fs::create_directories(preferences);
    NSSetHomeDirectory(home);
    const auto& settings = manySettings(state.range(0));
    const auto& bytes = settings.file;
    if (bytes.size() > NSUserDefaults::kMaxFileLength) {
        state.SkipWithError("a launch moves a file this large aside unread");
        fs::remove_all(home);
        return;
    }
    auto writeFile = [&] {
        for (const auto& entry : fs::directory_iterator(preferences)) {
            std::ofstream(entry.path(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    };
    // The first launch names the file (after the bundle); later ones find it.
    NSUserDefaults::standardUserDefaults()->setIntegerForKey(0, "launches");
    NSUserDefaults::standardUserDefaults()->synchronize();
    writeFile();
    int launches = 0;
    sideBySide(
        state, "vsLibraries",
        [&] {
            NSUserDefaults::resetForTesting();
            auto defaults = NSUserDefaults::standardUserDefaults();
            defaults->setIntegerForKey(++launches, "launches");
            defaults->synchronize();
        },
        [&] {
            writeFile();
            libplistRead(bytes);
            gvariantWrite(settings.value);
        });
    NSUserDefaults::resetForTesting();
    fs::remove_all(home);
}
BENCHMARK(LaunchWithSettings)
    ->Arg(200000)
    ->Arg(kMostKeysALaunchReads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
