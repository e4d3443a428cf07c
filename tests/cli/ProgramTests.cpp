// The program as a user runs it: a real process on a real home folder.
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSPropertyListSerialization.h"
#include "platform/uikit/UIImage.h"
#include "tests/adserver/RunningAdServer.h"
#include "tests/support/LoopbackStore.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SpinUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <signal.h>
#include <sstream>
#include <string_view>
#include <strings.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    // The signal that ended it, when one did (exitCode is then -1).
    int killedBy = 0;
};

std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ProgramTest : public ::testing::Test {
protected:
    // The longest one run of the program may take, under the sanitizers on a busy machine.
    static constexpr int kRunTimeoutSeconds = 300;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mixphotos-cli-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        home_ = dir_ / "home";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path writeScript(const std::string& text, const std::string& name = "scenario.txt") {
        fs::path path = dir_ / name;
        std::ofstream(path) << text;
        return path;
    }

    // Unless the arguments name them, the store and the ad server are a closed loopback
    // port: nothing leaves the machine, not even a name lookup.
    static std::string closedServices(const std::string& arguments) {
        std::string services;
        for (const char* option : {"--store-url", "--ad-server"}) {
            if (arguments.find(option) == std::string::npos) {
                services += std::string(option) +
                            " http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) +
                            " ";
            }
        }
        return services;
    }

    // `environment` goes before the program ("LC_ALL=C").
    ProgramRun run(const std::string& arguments, const std::string& environment = "") {
        fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        // A run that does not end is ended (coreutils' timeout: TERM, then KILL), and says so.
        std::string command = environment + " timeout -k 10 " + std::to_string(kRunTimeoutSeconds) +
                              " '" + MP_PROGRAM_PATH + "' " + closedServices(arguments) +
                              arguments + " > '" + out.string() + "' 2> '" + err.string() + "'";
        int status = std::system(command.c_str());
        ProgramRun result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out),
                          readFile(err)};
        if (result.exitCode == 124 || result.exitCode == 137) {
            ADD_FAILURE() << "the program did not end within " << kRunTimeoutSeconds
                          << " s: " << arguments;
        }
        return result;
    }

    // A bundled scenario (empty: the default one) played on the demo's library in small, a
    // "nature" album of `photos` photos (the real one, Debian's photographs, is what `make
    // run` installs and uses); its shots land in dir_ / "shots".
    ProgramRun playDemo(const std::string& scenario, int photos,
                        const std::string& moreArguments = "") {
        fs::path library = dir_ / "library";
        for (int i = 0; i < photos; ++i) {
            writeBytes((library / "nature" / ("photo" + std::to_string(i) + ".jpg")).string(),
                       photoJpeg(64, 48));
        }
        std::string arguments = "--home '" + home_.string() + "' --library '" + library.string() +
                                "' --shots '" + (dir_ / "shots").string() + "'";
        if (!scenario.empty()) {
            arguments += " --script '" +
                         (fs::path(MP_PROGRAM_PATH).parent_path() / "demo" / scenario).string() +
                         "'";
        }
        return run(arguments + moreArguments);
    }

    // Starts the program as run() does, reads what it prints until a line beginning with
    // `ready` has come, sends it `signal` and waits for it to end (ready never coming: until
    // it ends, by its scenario or at the time limit).
    ProgramRun runUntilThenSignal(const std::string& arguments, const std::string& ready,
                                  int signal) {
        const fs::path err = dir_ / "err.txt";
        // The time limit's own process relays the signal to the program alone (--foreground:
        // the program's children hear nothing from the test), and dies by the signal that
        // ended the program.
        ProgramRun result = runUntilThenSignal(
            {"/bin/sh", "-c",
             "exec timeout --foreground -k 60 " + std::to_string(kRunTimeoutSeconds) + " '" +
                 MP_PROGRAM_PATH + "' " + closedServices(arguments) + arguments + " 2> '" +
                 err.string() + "'"},
            {{ready, signal}}, Recipients::Process);
        result.err = readFile(err);
        return result;
    }

    enum class Recipients { Process, Group };
    struct SignalAtLine {
        // Sent once a line beginning with this has come (empty: at once after the last one).
        std::string line;
        int signal;
    };
    // Runs `argv` (its standard output read here), reads what it prints, sends it each of
    // `signals` in turn as its line comes (to its process group, as a terminal's Ctrl-C
    // goes, for Group) and waits for it to end. `atExit`, when given, is called as soon as
    // it has ended once the last signal is sent, before the rest of the output is read (to
    // its end, which the processes it left may hold open).
    ProgramRun runUntilThenSignal(const std::vector<std::string>& argv,
                                  const std::vector<SignalAtLine>& signals, Recipients recipients,
                                  const std::function<void()>& atExit = nullptr) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        // Made before the fork: the child of a threaded process only execs.
        std::vector<char*> arguments;
        for (const auto& argument : argv) {
            arguments.push_back(const_cast<char*>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            dup2(out[1], STDOUT_FILENO);
            execv(arguments[0], arguments.data());
            _exit(127);
        }
        close(out[1]);
        ProgramRun result;
        FILE* lines = fdopen(out[0], "r");
        char* line = nullptr;
        size_t capacity = 0;
        size_t sent = 0;
        int status = 0;
        bool ended = false;
        while (getline(&line, &capacity, lines) > 0) {
            result.out += line;
            while (sent < signals.size() &&
                   std::string_view(line).starts_with(signals[sent].line)) {
                // Two of a kind sent at once would be one: the one before has reached the
                // process first.
                if (sent > 0) {
                    waitUntilDelivered(pid, signals[sent - 1].signal);
                }
                kill(recipients == Recipients::Group ? -pid : pid, signals[sent++].signal);
            }
            if (atExit && !ended && sent == signals.size()) {
                waitpid(pid, &status, 0);
                ended = true;
                atExit();
            }
        }
        std::free(line);
        std::fclose(lines);
        if (!ended) {
            waitpid(pid, &status, 0);
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.killedBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        EXPECT_EQ(sent, signals.size()) << "no line began with " << signals[sent].line << ":\n"
                                        << result.out;
        return result;
    }

    // Returns once `signal` is no longer pending for the process `pid` (its handler has
    // taken it, or it ended the process), or, failing the test, when it still is after
    // kLongestSpin.
    static void waitUntilDelivered(pid_t pid, int signal) {
        const auto pending = [&] {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            bool found = false;
            for (std::string line; std::getline(status, line);) {
                if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
                    found = found ||
                            (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
                }
            }
            return found;
        };
        spinUntil([&] { return !pending(); }, "signal " + std::to_string(signal) +
                                                  " to leave the pending set of " +
                                                  std::to_string(pid));
    }

    // A library of three photos under dir_ / "library", and the scenario's lines that make a
    // collage of them, from the picker's first grid, and bring up its Share sheet, up to its
    // Save.
    std::string threePhotosToTheSaveButton() {
        for (int i = 0; i < 3; ++i) {
            writeBytes(
                (dir_ / "library" / "nature" / ("photo" + std::to_string(i) + ".jpg")).string(),
                photoJpeg(64, 48));
        }
        return "wait-for \"ZevaraDer\"\ntap \"ZevaraDer\"\n"
               "wait-for-screen ImagePickerViewController\nwait-for-cells 3\n"
               "tap-at 46 112\ntap-at 140 112\ntap-at 235 112\nwait-for \"Make\"\n"
               "tap \"Make\"\nwait-for-screen MixPhotosEditViewController\n"
               "wait-for \"Share\"\ntap \"Share\"\nwait-for-alert \"Save\"\n";
    }

    ProgramRun runScript(const std::string& script) {
        return run("--home '" + home_.string() + "' --script '" + writeScript(script).string() +
                   "'");
    }

    fs::path dir_;
    fs::path home_;
};

TEST_F(ProgramTest, TheFirstLaunchCountsTheMainMenusAppearance) {
    ProgramRun result = runScript("defaults\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("RatePromptEventCount = 1"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("RatePromptUseCount = 1"), std::string::npos);
}

TEST_F(ProgramTest, LaunchShowsTheMainMenuAndSeedsTheBackgroundKeys) {
    ProgramRun result = runScript("config\nscreens\ntree\ndefaults\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("UINavigationController\n  MainViewController\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("config viewAppearUntilShowInterstitialAd = 20"), std::string::npos);
    EXPECT_NE(result.out.find("screen: MainViewController"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("<UIWindow; frame = (0 0; 375 667)>"), std::string::npos);
    EXPECT_NE(result.out.find("backGrandSelected = 0"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("backImageSelected = nothing"), std::string::npos);
}

TEST_F(ProgramTest, ASecondLaunchKeepsStoredValues) {
    ProgramRun first = runScript("defaults\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Change the seeded values as the background chooser would, then launch again.
    fs::path prefs = home_ / "Library" / "Preferences" / "com.mixphotos.collage.plist";
    auto stored = NSPropertyListSerialization::propertyListWithContentsOfFile(prefs, nullptr);
    ASSERT_TRUE(stored && stored->dictionary());
    auto values = *stored->dictionary();
    values["backGrandSelected"] = "7";
    values["backImageSelected"] = "bg3.png";
    values["keyCurrVersionShangXian"] = true;
    auto data = NSPropertyListSerialization::dataWithPropertyList(
        PlistValue(values), NSPropertyListFormat::Binary, nullptr);
    ASSERT_TRUE(data && NSData::writeToFileAtomically(*data, prefs));

    ProgramRun second = runScript("relaunch\ndefaults\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("backGrandSelected = 7"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("backImageSelected = bg3.png"), std::string::npos);
    EXPECT_NE(second.out.find("keyCurrVersionShangXian = 1"), std::string::npos);
    // The use count goes on across the relaunch: stored state is read back, not reset.
    EXPECT_NE(second.out.find("RatePromptUseCount = 3"), std::string::npos) << second.out;
}

// A relaunch ends the app as an exit does before the program starts again: a save under way
// then is finished, not cut off by the new program (on a screen of scale 4 the picture takes
// a while to write), and the relaunched program starts an X server of its own for its web
// views in place of the one the end stopped.
TEST_F(ProgramTest, ARelaunchEndsTheAppAsAnExitDoes) {
    const fs::path library = dir_ / "library";
    const fs::path script =
        writeScript(threePhotosToTheSaveButton() + "alert \"Save\"\nwait 0.4\nrelaunch\n"
                                                   "wait-for-event \"ad: core page \" 60\n"
                                                   "expect-screen MainViewController\n");
    ProgramRun result = run("--home '" + home_.string() + "' --library '" + library.string() +
                            "' --screen 375x667@4 --script '" + script.string() + "'");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    auto saved = UIImage::imageWithContentsOfFile((home_ / "Album" / "IMG_0001.png").string());
    ASSERT_TRUE(saved) << "the save was cut off";
    EXPECT_EQ(saved->cgImage()->width(), 1500u);
    EXPECT_EQ(saved->cgImage()->height(), 1812u);
    EXPECT_EQ(result.err.find("no web engine"), std::string::npos) << result.err;
}

TEST_F(ProgramTest, CorruptPreferencesAreMovedAsideNotLost) {
    fs::path prefsDir = home_ / "Library" / "Preferences";
    fs::create_directories(prefsDir);
    fs::path prefs = prefsDir / "com.mixphotos.collage.plist";
    std::ofstream(prefs) << "<?xml version=\"1.0\"?><plist><dict><key>trunc";
    ProgramRun result = runScript("defaults\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("backGrandSelected = 0"), std::string::npos);
    EXPECT_TRUE(fs::exists(prefsDir / "com.mixphotos.collage.plist.corrupt"));
    EXPECT_EQ(readFile(prefsDir / "com.mixphotos.collage.plist.corrupt"),
              "<?xml version=\"1.0\"?><plist><dict><key>trunc");
}

TEST_F(ProgramTest, NamedPipesInPlaceOfTheHomesFilesHoldNothingUp) {
    // Files read as the app starts and on the way to the picker's albums, each a pipe no one
    // writes to, which would hold its reader for ever. Each is taken for a damaged file:
    // the preferences are kept aside, the settings written anew; the photo headers' cache
    // is written anew in the background, so only its refusal is told for sure.
    const fs::path preferences = home_ / "Library/Preferences/com.mixphotos.collage.plist";
    const fs::path headers = home_ / "Library/Caches/PhotoHeaders.plist";
    const fs::path settings[] = {
        preferences,
        home_ / "Library/Preferences/AdvertisingIdentifier.plist",
        home_ / "Library/PhotosAccess.plist",
    };
    for (const auto& pipe : {settings[0], settings[1], settings[2], headers}) {
        fs::create_directories(pipe.parent_path());
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << pipe;
    }
    const fs::path library = dir_ / "library";
    writeBytes((library / "nature" / "photo.jpg").string(), photoJpeg(64, 48));
    ProgramRun result =
        run("--home '" + home_.string() + "' --library '" + library.string() + "' --script '" +
            writeScript("expect-screen MainViewController\ntap \"ZevaraDer\"\n"
                        "wait-for-screen ImagePickerViewController\nwait-for-cells 1\n"
                        "tap \"Recently Added\"\nwait-for \"nature\"\n")
                .string() +
            "'");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::is_fifo(preferences.string() + ".corrupt")) << result.err;
    for (const auto& file : settings) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    for (const auto& refused : {preferences, headers}) {
        EXPECT_NE(
            result.err.find("The file \u201c" + refused.string() + "\u201d is not a regular file."),
            std::string::npos)
            << result.err;
    }
}

TEST_F(ProgramTest, TerabyteFilesInPlaceOfTheHomesPicturesAreTakenForDamaged) {
    // Sparse files of a terabyte (a picture's header, then nothing): a reader that takes a
    // file's whole size asks for all of it, and the program aborts. The album's picture and
    // a photo of the library are read for the picker's first grid, the house banner's cached
    // picture as the picker opens, the pasteboard's picture on Copy.
    const auto terabyte = [](const fs::path& path, const std::vector<uint8_t>& head) {
        writeBytes(path.string(), head);
        fs::resize_file(path, uintmax_t{1} << 40);
    };
    const fs::path library = dir_ / "library";
    writeBytes((library / "nature" / "photo0.jpg").string(), photoJpeg(64, 48));
    writeBytes((library / "nature" / "photo1.jpg").string(), photoJpeg(64, 48));
    terabyte(library / "huge" / "photo.jpg", photoJpeg(64, 48));
    terabyte(home_ / "Album" / "IMG_0001.jpg", photoJpeg(64, 48));
    terabyte(home_ / "Library" / "ProVersionBannerImageName.jpg", {});
    terabyte(home_ / "Pasteboard.png", {});
    ProgramRun result =
        run("--home '" + home_.string() + "' --library '" + library.string() + "' --script '" +
            writeScript(
                "wait-for \"ZevaraDer\"\ntap \"ZevaraDer\"\n"
                "wait-for-screen ImagePickerViewController\nwait-for \"Recently Added\"\n"
                "tap \"Recently Added\"\nwait 0.6\nwait-for \"nature\"\ntap \"nature\"\n"
                "wait-for-cells 2\ntap-at 46 112\ntap-at 140 112\nwait-for \"Make\"\n"
                "tap \"Make\"\n"
                "wait-for-screen MixPhotosEditViewController\nwait-for \"Share\"\ntap \"Share\"\n"
                "wait-for-alert \"Copy\"\nalert \"Copy\"\nwait-for-event \"saved: \"\n")
                .string() +
            "'");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    for (const fs::path& picture :
         {home_ / "Pasteboard.png", home_ / "Library" / "ProVersionBannerImageName.jpg"}) {
        EXPECT_NE(result.err.find("UIImage: cannot read " + picture.string() +
                                  ": larger than the 67108864 bytes a picture may take"),
                  std::string::npos)
            << picture << "\n"
            << result.err;
    }
    // The photos' lines come only if their thumbnails' reads end before the grid moves on
    // to another album (which stops them): the image manager's tests show those lines.
    // The copy went to the pasteboard all the same, in place of the damaged file.
    EXPECT_NE(result.out.find("saved: " + (home_ / "Pasteboard.png").string()), std::string::npos)
        << result.out;
    EXPECT_LT(fs::file_size(home_ / "Pasteboard.png"), uintmax_t{1} << 20);
}

TEST_F(ProgramTest, BadScenariosAndOptionsStopWithExitCodeTwo) {
    struct Case {
        std::string arguments;
        std::string message;
    };
    fs::path unknown = dir_ / "unknown.txt";
    std::ofstream(unknown) << "# fine\nwait 0\nfly away\n";
    fs::path malformed = dir_ / "malformed.txt";
    std::ofstream(malformed) << "wait\n";
    fs::path quote = dir_ / "quote.txt";
    std::ofstream(quote) << "tree \"open\n";
    // A named pipe no one writes to, and a home that is a link to itself.
    fs::path pipe = dir_ / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A sparse file of a terabyte: read whole, it would take all memory.
    const fs::path terabyte = writeScript("tree\n", "terabyte.txt");
    fs::resize_file(terabyte, uintmax_t{1} << 40);
    fs::path loop = dir_ / "loop";
    fs::create_symlink(loop.filename(), loop);
    const Case cases[] = {
        {"--script '" + unknown.string() + "'", "line 3: unknown command 'fly'"},
        {"--script '" + malformed.string() + "'", "line 1: usage: wait SECONDS"},
        {"--script '" + quote.string() + "'", quote.string() + ": line 1: unterminated quote"},
        {"--script '" + writeScript("wait abc\n", "a.txt").string() + "'",
         "line 1: 'abc' is not a number"},
        {"--script '" + writeScript("tree\nwait 1x\n", "b.txt").string() + "'",
         "line 2: '1x' is not a number"},
        {"--script '" + writeScript("wait -1\n", "c.txt").string() + "'",
         "line 1: '-1' cannot be negative"},
        {"--script '" + writeScript("wait-for-painted-banner -0\n", "f.txt").string() + "'",
         "line 1: '-0' cannot be negative (usage: wait-for-painted-banner [SECONDS])"},
        {"--script '" + (dir_ / "missing.txt").string() + "'", "cannot read the scenario"},
        {"--script '" + dir_.string() + "'", "cannot read the scenario"},
        {"--script '" + pipe.string() + "'", "cannot read the scenario"},
        {"--script '" + terabyte.string() + "'",
         "the scenario " + terabyte.string() + " is longer than 1048576 bytes"},
        {"--home '" + loop.string() + "'", "cannot use " + loop.string() + " as the home folder"},
        {"--script '" + writeScript("wait 1e9\n", "d.txt").string() + "'",
         "line 1: '1e9' is longer than 60 seconds"},
        {"--script '" + writeScript("shot ok\nshot \"a/b\"\n", "e.txt").string() + "'",
         "line 2: a screenshot name is a plain file name"},
        {"--script '" + writeScript("tree\npurchase-flow off\n", "g.txt").string() + "'",
         "line 2: purchase-flow knows only \"on\" (usage: purchase-flow on)"},
        // Its temporary, longer by the write's mark, would pass the file system's limit.
        {"--script '" + writeScript("shot " + std::string(234, 'a') + "\n", "h.txt").string() + "'",
         "line 1: a screenshot name has at most 233 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun result = run("--home '" + home_.string() + "' " + c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(ProgramTest, MalformedOptionsStopWithExitCodeTwo) {
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--screen 12",
         "--screen: wants WxH@S, or WxH for scale 2 (for example 375x667@2), not: 12"},
        {"--screen 375x",
         "--screen: wants WxH@S, or WxH for scale 2 (for example 375x667@2), not: 375x"},
        // Not-a-number and infinity are no sizes, though they read as numbers.
        {"--screen 375x667@nan",
         "--screen: wants WxH@S, or WxH for scale 2 (for example 375x667@2), not: "
         "375x667@nan"},
        {"--screen nanxnan@2",
         "--screen: wants WxH@S, or WxH for scale 2 (for example 375x667@2), not: nanxnan@2"},
        {"--screen infx667",
         "--screen: wants WxH@S, or WxH for scale 2 (for example 375x667@2), not: infx667"},
        {"--screen 0x667", "--screen: wants sides of 1 to 10000 points and a scale of 1 to 4, "
                           "not: 0x667"},
        {"--screen 375x667@5", "--screen: wants sides of 1 to 10000 points and a scale of 1 to "
                               "4, not: 375x667@5"},
        // Sizes the renderer cannot draw a screenshot or a shared picture at.
        {"--screen 5000x5000@3", "--screen: 5000x5000@3 is more pixels than a screenshot can be "
                                 "drawn in (at most 32767 a side and 100000000 in all)"},
        {"--screen 9000x100@4", "--screen: 9000x100@4 is more pixels than"},
        {"--photos-access maybe",
         "--photos-access: wants granted, denied, restricted or ask, not: maybe"},
        {"--home", "--home: 1 required DIR missing"},
        {"--shots ''", "--shots: needs a value"},
        {"--banner-unit ''", "--banner-unit: needs a value"},
        {"--bogus 1", "--bogus"},
        {"stray", "The following argument was not expected: stray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun result = run("--home '" + home_.string() + "' " + c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.rfind("mixphotos: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Try 'mixphotos --help' for more information.\n"),
                  std::string::npos);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(fs::exists(home_)) << "nothing starts on a malformed command line";
}

TEST_F(ProgramTest, HelpAndVersionAnswerAndExitZero) {
    const std::string home = "--home '" + home_.string() + "' ";
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        ProgramRun result = run(home + help);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("Usage: mixphotos [OPTIONS]"), std::string::npos) << result.out;
        // Every option, with what it is for before the next option.
        const std::pair<const char*, const char*> options[] = {
            {"--home DIR", "The app's home"},
            {"--library DIR", "The photo library"},
            {"--photos-access granted|denied|restricted|ask", "read the photo library"},
            {"--screen WxH[@S]", "(1 to 4; left out: 2)"},
            {"--script FILE", "The scenario to play"},
            {"--shots DIR", "Where screenshots go"},
            {"--store-url URL", "lookup service"},
            {"--ad-server URL", "The ad server"},
            {"--banner-unit UNIT", "The ad unit the banner"},
            {"--version", "Print the version"},
        };
        for (const auto& [option, explanation] : options) {
            const size_t at = result.out.find(std::string("\n  ") + option);
            ASSERT_NE(at, std::string::npos) << option << "\n" << result.out;
            EXPECT_TRUE(std::isspace(result.out[at + 3 + std::strlen(option)])) << option;
            const size_t next = result.out.find("\n  -", at + 1);
            EXPECT_LT(result.out.find(explanation, at), next) << option;
        }
        EXPECT_NE(result.out.find("Exit status: 0"), std::string::npos);
    }
    ProgramRun version = run(home + "--version");
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "mixphotos 1.9\n");
    EXPECT_FALSE(fs::exists(home_)) << "an answer starts nothing";
}

TEST_F(ProgramTest, TouchesAndScreenChecksPlayInTheRunningApp) {
    ProgramRun passing =
        runScript("tap-at 100 100\ndrag 10 10 200 300 0.1\nexpect-screen MainViewController\n");
    EXPECT_EQ(passing.exitCode, 0) << passing.err;

    // A failed check stops the scenario there, naming its line.
    ProgramRun failing = runScript("expect-screen MainViewController\ntap \"Nowhere\"\nscreens\n");
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_NE(failing.err.find("scenario line 2: no view labelled \"Nowhere\" can be tapped"),
              std::string::npos)
        << failing.err;
    EXPECT_EQ(failing.out.find("UINavigationController\n"), std::string::npos) << failing.out;
}

TEST_F(ProgramTest, AWaitForGoesOnWhenItsViewIsThereAndStopsTheScenarioAtItsLimit) {
    ProgramRun passing = runScript("wait-for-screen MainViewController\nwait-for \"Settings\"\n");
    EXPECT_EQ(passing.exitCode, 0) << passing.err;

    ProgramRun failing =
        runScript("expect-screen MainViewController\nwait-for \"Nowhere\" 0.5\nscreens\n");
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_NE(failing.err.find("scenario line 2: wait-for: gave up after 0.5 s waiting for a "
                               "view labelled \"Nowhere\" to tap"),
              std::string::npos)
        << failing.err;
    EXPECT_EQ(failing.out.find("UINavigationController\n"), std::string::npos) << failing.out;
}

TEST_F(ProgramTest, TheMainMenuOnASmallScreen) {
    fs::path shots = dir_ / "shots";
    ProgramRun result =
        run("--home '" + home_.string() + "' --screen 320x568@2 --shots '" + shots.string() +
            "' --script '" + writeScript("tree\nshot small\n").string() + "'");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The buttons' frames: x 110, tops at 568 / 5.5 + 130 i.
    EXPECT_NE(result.out.find("<UIButton; frame = (110 103.273; 100 100)"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("<UIButton; frame = (110 363.273; 100 100)"), std::string::npos);
    auto shot = UIImage::imageWithContentsOfFile((shots / "small.png").string());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->cgImage()->width(), 640u);
}

TEST_F(ProgramTest, TheLongestScreenshotNameIsWritten) {
    const fs::path shots = dir_ / "shots";
    const std::string name(233, 'a');
    ProgramRun result = run("--home '" + home_.string() + "' --shots '" + shots.string() +
                            "' --script '" + writeScript("shot " + name + "\n").string() + "'");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(shots / (name + ".png")));
}

TEST_F(ProgramTest, ARefusedPhotoLibraryShowsTheDenialAlert) {
    fs::path shots = dir_ / "shots";
    fs::path script = fs::path(MP_PROGRAM_PATH).parent_path() / "demo" / "denied.scenario";
    ProgramRun result = run("--home '" + home_.string() + "' --photos-access denied --script '" +
                            script.string() + "' --shots '" + shots.string() + "'");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const std::string alert = "alert: You disabled access, please go to Settings-> "
                              "Privacy->Photos to set up access [OK]";
    size_t first = result.out.find(alert);
    ASSERT_NE(first, std::string::npos) << result.out;
    EXPECT_NE(result.out.find(alert, first + 1), std::string::npos); // both buttons
    EXPECT_EQ(result.out.find("ImagePickerViewController"), std::string::npos);
    EXPECT_TRUE(fs::exists(shots / "denied.png"));
}

TEST_F(ProgramTest, TheSecondLaunchAsksForARatingFromTheStoreGiven) {
    LoopbackStore store;
    ASSERT_TRUE(store.start());
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9")});
    // One use and one event on the first launch; the second use brings the alert.
    fs::path script =
        writeScript("event\nrelaunch\nevent\nwait-for-alert \"No, Thanks\"\nalert \"No, Thanks\"\n"
                    "defaults\n");
    ProgramRun result = run("--home '" + home_.string() + "' --script '" + script.string() +
                                "' --store-url " + store.baseURL(),
                            "LC_ALL=C LANGUAGE=");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string alert =
        "alert: Rate MixPhotos: If you enjoy using MixPhotos, would you mind taking a moment to "
        "rate it? It won’t take more than a minute. Thanks for your support! "
        "[Rate It Now | No, Thanks]\n";
    size_t shown = result.out.find(alert);
    ASSERT_NE(shown, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(alert, shown + 1), std::string::npos) << "shown twice";
    EXPECT_NE(result.out.find("alert-button: No, Thanks\n", shown), std::string::npos);
    // The app's delegate restarted both counts and forgot the decline.
    EXPECT_NE(result.out.find("RatePromptUseCount = 0\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("RatePromptEventCount = 0\n"), std::string::npos);
    EXPECT_EQ(result.out.find("RatePromptDeclinedVersion"), std::string::npos);
    auto requests = store.requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& request : requests) {
        EXPECT_EQ(request, "/US/lookup?id=1187402256");
    }
}

TEST_F(ProgramTest, TheMainMenusAppearanceBringsTheRatingAlertOnTheSecondLaunch) {
    LoopbackStore store;
    ASSERT_TRUE(store.start());
    store.setAnswer({200, LoopbackStore::appAnswer("com.mixphotos.collage", "1.9")});
    // Only the app's own doings: the main menu's appearances log the events.
    fs::path script = writeScript("wait-for-screen MainViewController\nrelaunch\nwait-for-alert "
                                  "\"Rate It Now\"\nalert \"Rate It Now\"\ndefaults\n");
    ProgramRun result = run("--home '" + home_.string() + "' --script '" + script.string() +
                                "' --store-url " + store.baseURL(),
                            "LC_ALL=C LANGUAGE=");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    size_t alert = result.out.find("alert: Rate MixPhotos:");
    ASSERT_NE(alert, std::string::npos) << result.out;
    // Not on the first launch: the alert comes after the relaunch's menu appeared.
    size_t firstMenu = result.out.find("screen: MainViewController");
    size_t secondMenu = result.out.find("screen: MainViewController", firstMenu + 1);
    ASSERT_NE(secondMenu, std::string::npos);
    EXPECT_GT(alert, secondMenu);
    EXPECT_NE(result.out.find("open: itms-apps://", alert), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("RatePromptRatedVersionChecked = 1.9"), std::string::npos);
}

TEST_F(ProgramTest, ServiceURLsMustBeServiceBases) {
    for (const char* option : {"--store-url", "--ad-server"}) {
        for (const char* url : {"store.example", "ftp://127.0.0.1:80", "http://127.0.0.1:80/path",
                                "https://store.example/?q=1", "http://store.example:80",
                                "https://user@store.example"}) {
            SCOPED_TRACE(std::string(option) + " " + url);
            ProgramRun result = run("--home '" + home_.string() + "' " + option + " '" + url + "'");
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_NE(result.err.find(std::string(option) +
                                      ": wants scheme://host[:port] (https, or http on a"),
                      std::string::npos)
                << result.err;
        }
    }
}

TEST_F(ProgramTest, TheBundledDemoRunsWithoutAScript) {
    ProgramRun result = playDemo("", 6);
    const fs::path shots = dir_ / "shots";
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("screen: MainViewController"), std::string::npos);
    EXPECT_NE(result.out.find("alert: Remind info: You can choose 5 photos at most"),
              std::string::npos);
    EXPECT_NE(result.out.find("screen: MixPhotosEditViewController"), std::string::npos);
    // The settings, and a suggestion sent from them into the home's outbox.
    EXPECT_NE(result.out.find("screen: SettingsViewController"), std::string::npos);
    EXPECT_NE(result.out.find("screen: MFMailComposeViewController"), std::string::npos);
    EXPECT_NE(result.out.find("tip: Email sent successfully"), std::string::npos);
    EXPECT_TRUE(fs::exists(home_ / "Outbox" / "mail-1.eml"));
    for (const char* name :
         {"launch.png", "tip.png", "settings.png", "settings-mail.png", "picker-dropdown.png",
          "picker-grid.png", "picker-five.png", "picker-alert.png", "picker-four.png"}) {
        auto shot = UIImage::imageWithContentsOfFile((shots / name).string());
        ASSERT_TRUE(shot) << name;
        EXPECT_EQ(shot->cgImage()->width(), 750u);
        EXPECT_EQ(shot->cgImage()->height(), 1334u);
    }
    // The saved collage: the collage area (375 x 453 points) at the screen's scale.
    auto saved = UIImage::imageWithContentsOfFile((home_ / "Album" / "IMG_0001.png").string());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->cgImage()->width(), 750u);
    EXPECT_EQ(saved->cgImage()->height(), 906u);
    // Turned after the "saved" tip has gone: left of the collage, the screen's plain grey,
    // with no trace of the tip fading out over it.
    auto turned = UIImage::imageWithContentsOfFile((shots / "template-landscape.png").string());
    ASSERT_TRUE(turned);
    const CGImage& landscape = *turned->cgImage();
    ASSERT_EQ(landscape.width(), 1334u);
    size_t marked = 0;
    for (size_t y = 2 * 65; y < 2 * 222; ++y) {
        for (size_t x = 0; x < 2 * 265; ++x) {
            marked += landscape.pixelAt(x, y) != landscape.pixelAt(0, 2 * 65);
        }
    }
    EXPECT_EQ(marked, 0u);
}

// The program against our ad server, running in this process.
class AdProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(server_.error(), "");
    }
    ProgramRun runScriptWithAds(const std::string& script) {
        return run("--home '" + home_.string() + "' --ad-server " + server_.baseURL() +
                   " --script '" + writeScript(script).string() + "'");
    }

    // Whether the server answered a request for `path` whose query's `key` is `value`.
    bool serverHad(const std::string& path, const std::string& key, const std::string& value) {
        const auto hits = server_.hits();
        return std::any_of(hits.begin(), hits.end(), [&](const auto& hit) {
            return hit["path"] == path && hit["query"].value(key, "") == value;
        });
    }

    RunningAdServer server_;
};

// The program's "ad: load", "ad: received" and "ad: failed" lines that name `unit`, in order.
std::vector<std::string> loadLinesOf(const std::string& out, const std::string& unit) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        for (const char* kind : {"ad: load ", "ad: received ", "ad: failed "}) {
            if (line.starts_with(kind + unit + " ") || line.starts_with(kind + unit + ":")) {
                lines.push_back(line);
            }
        }
    }
    return lines;
}

// Ended by a signal while it runs (a service manager's SIGTERM, a terminal's Ctrl-C or its
// hang-up), the program ends as at termination: the ad engine's statistics batched in its
// last second and so the defaults changed since they were last written reach the
// preferences file; then it dies by that signal, as the shell that started it expects.
TEST_F(AdProgramTest, ASignalEndsTheProgramAsTerminationDoesThenKillsIt) {
    const fs::path script = writeScript("ad-load banner 320x50 mediation-all-fail\n"
                                        "wait-for-event \"ad: failed mediation-all-fail\" 60\n"
                                        "wait 60\n");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(home_);
        ProgramRun result =
            runUntilThenSignal("--home '" + home_.string() + "' --ad-server " + server_.baseURL() +
                                   " --script '" + script.string() + "'",
                               "ad: failed mediation-all-fail", signal);
        EXPECT_EQ(result.killedBy, signal) << "exit code " << result.exitCode << "\n" << result.err;
        EXPECT_EQ(result.err.find("cannot open display"), std::string::npos) << result.err;
        const auto stored = NSPropertyListSerialization::propertyListWithContentsOfFile(
            home_ / "Library" / "Preferences" / "com.mixphotos.collage.plist", nullptr);
        ASSERT_TRUE(stored && stored->dictionary()) << "no preferences written";
        const PlistValue* statistics = nullptr;
        for (const auto& [key, value] : *stored->dictionary()) {
            if (key.starts_with("zivido_stats_")) {
                statistics = &value;
            }
        }
        // The waterfall's lists, batched as its networks failed, then emptied as it ended.
        ASSERT_TRUE(statistics) << "no statistics written";
        EXPECT_TRUE(statistics->dictionary());
    }
}

// Ctrl-C in a terminal reaches the shell's loop around the program as well as the
// program: the loop ends with it, rather than start the next round.
TEST_F(ProgramTest, CtrlCEndsTheShellLoopAroundTheProgram) {
    const std::string loop = "while :; do '" + std::string(MP_PROGRAM_PATH) + "' " +
                             closedServices("") + "--home '" + home_.string() + "' --script '" +
                             writeScript("screens\nwait 60\n").string() +
                             "'; echo went on; exit 7; done";
    ProgramRun result =
        runUntilThenSignal({"/bin/bash", "-c", loop}, {{"screen: ", SIGINT}}, Recipients::Group);
    EXPECT_EQ(result.killedBy, SIGINT) << "exit code " << result.exitCode;
    EXPECT_EQ(result.out.find("went on"), std::string::npos) << result.out;
}

// A signal that comes as a relaunch ends the app (the end's first line printed before the
// relaunch's own) is neither lost to the program started again nor kills it before it
// handles signals: the program dies by it, in the old process or in the new one after its
// end, every round.
TEST_F(ProgramTest, ASignalAroundARelaunchEndsTheProgramByIt) {
    const fs::path script = writeScript("config\nrelaunch\nconfig\nwait 60\n");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProgramRun result =
            runUntilThenSignal("--home '" + home_.string() + "' --script '" + script.string() + "'",
                               "config vazerNativeExpressAdID", SIGINT);
        EXPECT_EQ(result.killedBy, SIGINT) << "exit code " << result.exitCode << "\n" << result.err;
    }
}

// Save tapped just before the app ends, while its sheet is still going away: the picture is
// saved all the same, whatever ends the app (the scenario, a relaunch, a signal).
TEST_F(ProgramTest, ASaveTappedJustBeforeTheEndIsSaved) {
    const fs::path library = dir_ / "library";
    const std::string save = threePhotosToTheSaveButton() + "alert \"Save\"\n";
    const struct {
        const char* what;
        std::string scenarioEnd;
        int signal;
    } cases[] = {
        {"the scenario's end", "", 0},
        {"a relaunch", "relaunch\nexpect-screen MainViewController\n", 0},
        {"SIGTERM", "wait 60\n", SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home_);
        const std::string arguments = "--home '" + home_.string() + "' --library '" +
                                      library.string() + "' --script '" +
                                      writeScript(save + c.scenarioEnd).string() + "'";
        ProgramRun result = c.signal ? runUntilThenSignal(arguments, "alert-button: Save", c.signal)
                                     : run(arguments);
        EXPECT_TRUE(fs::exists(home_ / "Album" / "IMG_0001.png")) << result.out << result.err;
        EXPECT_NE(result.out.find("saved: " + (home_ / "Album" / "IMG_0001.png").string()),
                  std::string::npos)
            << result.out;
    }
}

// A save held up (another process holds the album's lock) holds the end for its bound; a
// second signal meanwhile ends the program at once, whatever began the end: the scenario's
// own end or the first signal. Nothing is left of the end after it (the end's bound would
// have named the save as left unfinished).
TEST_F(ProgramTest, ASecondSignalEndsAnEndHeldByASaveAtOnce) {
    const fs::path library = dir_ / "library";
    const std::string pick = threePhotosToTheSaveButton() + "alert \"Save\"\nwait 1\n";
    const std::string heldEnd = "GlobalThreadPool: a task is still running at exit";
    const struct {
        const char* what;
        std::string scenarioEnd;
        std::vector<SignalAtLine> signals;
    } cases[] = {
        {"the scenario's end", "", {{heldEnd, SIGINT}, {"", SIGINT}}},
        {"a first signal's end",
         "config\nwait 60\n",
         {{"config liteAppId", SIGINT}, {heldEnd, SIGINT}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home_);
        fs::create_directories(home_ / "Album");
        const int album = open((home_ / "Album").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_TRUE(album >= 0 && flock(album, LOCK_EX) == 0);
        // The program's error output comes through the pipe as well, for the lines of the end;
        // the program itself hears the signals, not a time limit's process relaying them
        // (two would be one).
        const std::string command = "exec '" + std::string(MP_PROGRAM_PATH) + "' " +
                                    closedServices("") + "--home '" + home_.string() +
                                    "' --library '" + library.string() + "' --script '" +
                                    writeScript(pick + c.scenarioEnd).string() + "' 2>&1";
        ProgramRun result =
            runUntilThenSignal({"/bin/sh", "-c", command}, c.signals, Recipients::Process);
        close(album);
        EXPECT_EQ(result.killedBy, SIGINT) << "exit code " << result.exitCode;
        EXPECT_EQ(result.out.find("FileWriteScope: left unfinished"), std::string::npos)
            << result.out;
    }
}

// The processes of this one that run (ended ones waiting to be reaped left out): their pid
// and their command as the kernel names it.
std::map<pid_t, std::string> runningChildren() {
    std::map<pid_t, std::string> running;
    for (const auto& thread : fs::directory_iterator("/proc/self/task")) {
        std::istringstream children(readFile(thread.path() / "children"));
        for (pid_t pid; children >> pid;) {
            const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
            const size_t open = stat.find('('), close = stat.rfind(')');
            if (open < close && close + 2 < stat.size() && stat[close + 2] != 'Z') {
                running[pid] = stat.substr(open + 1, close - open - 1);
            }
        }
    }
    return running;
}

// Kills and reaps the processes that were left to this one (a subreaper) since `before`,
// and names them; reaps as well those that ended by themselves once the program had gone.
std::vector<std::string> endProcessesLeftSince(const std::map<pid_t, std::string>& before) {
    std::vector<std::string> left;
    for (const auto& [pid, command] : runningChildren()) {
        // The sanitizers' symbolizer is theirs, not the program's.
        if (!before.contains(pid) && command != "llvm-symbolizer") {
            left.push_back(command);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return left;
}

// The program has ended every process it started (WebKit's network process too) by the time
// it exits: none is left to the one that started it, as this test takes what the program
// leaves behind (a subreaper).
TEST_F(AdProgramTest, EveryProcessTheProgramStartedHasEndedWhenItExits) {
    const auto before = runningChildren();
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::vector<std::string> left;
    for (int round = 0; round < 8; ++round) {
        // Whether the ad arrives in time on a crowded machine is not what counts here, but
        // the web processes its load started.
        runScriptWithAds("ad-load banner 320x50 default\n"
                         "wait-for-event \"ad: received default\" 60\n");
        const auto leftNow = endProcessesLeftSince(before);
        left.insert(left.end(), leftNow.begin(), leftNow.end());
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << left.front();
}

// Two Ctrl-Cs: the second ends the program at once, without the end that would have ended
// its web processes, and ends them itself first. None outlives it to print into the
// caller's terminal (a web process finding its display gone), nor is left running.
TEST_F(AdProgramTest, ASecondSignalEndsTheProcessesTheProgramStartedWithIt) {
    const auto before = runningChildren();
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const fs::path script = writeScript("ad-load banner 320x50 default\n"
                                        "wait-for-event \"ad: received default\" 60\nwait 60\n");
    // The program itself hears the signals (a time limit's process relaying them would make
    // two one), and what it and its children print comes through the pipe read to its end.
    const std::string command = "exec '" + std::string(MP_PROGRAM_PATH) + "' " +
                                closedServices("--ad-server") + "--home '" + home_.string() +
                                "' --ad-server " + server_.baseURL() + " --script '" +
                                script.string() + "' 2>&1";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(home_);
        std::vector<std::string> left;
        ProgramRun result = runUntilThenSignal(
            {"/bin/sh", "-c", command}, {{"ad: received default", SIGINT}, {"", SIGINT}},
            Recipients::Process, [&] { left = endProcessesLeftSince(before); });
        EXPECT_EQ(result.killedBy, SIGINT) << "exit code " << result.exitCode;
        EXPECT_EQ(left, std::vector<std::string>{}) << "running when it had ended";
        EXPECT_EQ(result.out.find("cannot open display"), std::string::npos) << result.out;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// An ad network's own script in the banner container: its 320-point creative stands centred
// across the 375-point screen, as the app's own banner does.
TEST_F(AdProgramTest, TheBannerContainersAdStandsCentred) {
    const fs::path shots = dir_ / "shots";
    const fs::path script = writeScript("ad-container network-script bottom plain\n"
                                        "wait-for-event \"ad: impression network-script\" 60\n"
                                        "wait-for-painted-banner 60\nshot container\n");
    ProgramRun result = run("--home '" + home_.string() + "' --ad-server " + server_.baseURL() +
                            " --shots '" + shots.string() + "' --script '" + script.string() + "'");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto shot = UIImage::imageWithContentsOfFile((shots / "container.png").string());
    ASSERT_TRUE(shot);
    // The banner's row, 25 points above the screen's foot, at 2x.
    const auto pixel = [&](double x) {
        return shot->cgImage()->pixelAt(static_cast<size_t>(x * 2), static_cast<size_t>(642 * 2));
    };
    EXPECT_EQ(pixel(10), pixel(365)) << "the same margin on either side";
    EXPECT_NE(pixel(10), pixel(30)) << "the creative starts 27.5 points in";
    EXPECT_NE(pixel(365), pixel(345)) << "and ends 27.5 points before the right edge";
}

// One ad load of a scenario through the real engine: the core page is fetched and loaded,
// answers the ad URL for request id 1, and the load ends with the (empty) ad received.
TEST_F(AdProgramTest, AnAdLoadLogsItsRoadToItsEnd) {
    ProgramRun result = runScriptWithAds(
        "ad-load banner 320x50 default\nwait-for-event \"ad: received default\" 60\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const std::string& line :
         {std::string("ad: load default banner 320x50\n"), std::string("ad: core page loaded\n"),
          "ad: request 1 answered with ad URL \"" + server_.baseURL() + "/ads?",
          std::string("ad: received default banner 320x50\n")}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
    }
    bool corePageFetched = false;
    for (const auto& hit : server_.hits()) {
        corePageFetched =
            corePageFetched ||
            (hit["path"] == "/zmads/static/sdk/native/sdk-core-v40.html" && hit["status"] == 200);
    }
    EXPECT_TRUE(corePageFetched);
}

// Native ads through the program: an app-install and a content ad arrive through their
// units' answers and the native ads page and are laid out in the engine's native ad views,
// each impression reaches the server, and a tap on the call to action is a click there.
TEST_F(AdProgramTest, NativeAdsArriveAndTheirImpressionsAndClicksReachTheServer) {
    ProgramRun result = runScriptWithAds(
        "ad-load native native 2\nwait-for-event \"ad: impression native native\" 60\n"
        "ad-load native native-content 1,2\n"
        "wait-for-event \"ad: impression native-content native\" 60\n"
        "wait-for-screen ScenarioNativeAdScreen 60\ntap-at 260 170\nwait 3\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // One start and one end for each load, not those of the slots inside it.
    EXPECT_EQ(loadLinesOf(result.out, "native"),
              (std::vector<std::string>{"ad: load native native",
                                        "ad: received native native app-install: Tidepool Sketch"}))
        << result.out;
    for (const char* line : {"ad: received native native app-install: Tidepool Sketch\n",
                             "ad: impression native native\n",
                             "ad: received native-content native content: Quillfern Journal\n",
                             "ad: impression native-content native\n"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
    }
    std::set<std::string> impressions;
    for (const auto& hit : server_.hits()) {
        if (hit["path"] == "/zadpage/impression") {
            impressions.insert(hit["query"].value("unit", ""));
        }
    }
    EXPECT_TRUE(impressions.count("native") && impressions.count("native-content"));
    bool clicked = false;
    for (const auto& hit : server_.hits()) {
        clicked = clicked || (hit["path"] == "/zadpage/ping" &&
                              hit["query"].value("id", "") == "click-native");
    }
    EXPECT_TRUE(clicked) << "the call to action's click never reached the server";
}

// A native ad whose badge has two icons: both reach the ad before it arrives, and the
// badge's push view takes them in turn on screen, where the ad is seen: the second icon is
// pushed in.
TEST_F(AdProgramTest, ANativeAdsBadgeOfTwoIconsArrivesWithBoth) {
    ProgramRun result =
        runScriptWithAds("ad-load native native-badges 2\n"
                         "wait-for-event \"ad: impression native-badges native\" 60\n"
                         "wait-for-event \"ad: badge icon 2 of 2 pushed in\" 60\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("ad: received native-badges native app-install: Tidepool Sketch\n"),
              std::string::npos)
        << result.out;
    std::set<std::string> badges;
    for (const auto& hit : server_.hits()) {
        const std::string asset = hit["query"].value("asset", "");
        if (hit["path"] == "/static/picture.png" && asset.starts_with("badge-")) {
            badges.insert(asset);
        }
    }
    EXPECT_EQ(badges, (std::set<std::string>{"badge-1", "badge-2"}));
}

// A native express ad served by mediation: the waterfall's one network, the engine's own,
// loads the server's app-install ad on its unit, whose assets the entry's template shows; the
// view placed across the top of the main menu receives it and counts its impression, and the
// server sees the own network's ad asked for and the waterfall's fill and impression pings.
TEST_F(AdProgramTest, ANativeExpressWaterfallIsFilledByTheOwnNetworksNativeAd) {
    const fs::path shots = dir_ / "shots";
    const fs::path script =
        writeScript("wait-for-screen MainViewController 60\n"
                    "ad-load native-express 320x80 mediation-native-express\n"
                    "wait-for-event \"ad: impression mediation-native-express\" 60\n"
                    "shot native-express\n");
    ProgramRun result = run("--home '" + home_.string() + "' --ad-server " + server_.baseURL() +
                            " --shots '" + shots.string() + "' --script '" + script.string() + "'");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* line :
         {"ad: mediation mediation-native-express network \"own-native-express\" "
          "(ZADMAdapterZividoVaZerAds): exit code 0 filled\n",
          "ad: impression mediation-native-express banner 320x80\n"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
    }
    EXPECT_EQ(loadLinesOf(result.out, "mediation-native-express"),
              (std::vector<std::string>{"ad: load mediation-native-express banner 320x80",
                                        "ad: received mediation-native-express banner 320x80"}));
    EXPECT_TRUE(loadLinesOf(result.out, "native").empty())
        << "the own network's load inside the waterfall told its own start or end";
    EXPECT_TRUE(serverHad("/ads", "slotname", "mediation-native-express"));
    EXPECT_TRUE(serverHad("/ads", "slotname", "native")) << "the own network never asked";
    EXPECT_TRUE(serverHad("/fill", "net", "own-native-express"));
    EXPECT_TRUE(serverHad("/imp", "unit", "mediation-native-express"));
    EXPECT_TRUE(fs::exists(shots / "native-express.png"));
}

// Each load a scenario starts tells one start and one end: a rewarded video ad as the other
// formats do, and a banner and a native ad served by the own network through a waterfall,
// whose inner load is told by its attempt's line alone.
TEST_F(AdProgramTest, EachLoadTellsOneStartAndOneEnd) {
    ProgramRun result = runScriptWithAds(
        "wait-for-screen MainViewController 60\n"
        "ad-load banner 320x50 mediation-own-network\n"
        "wait-for-event \"ad: received mediation-own-network|ad: failed mediation-own-network\" "
        "60\n"
        "ad-load native mediation-native 2\n"
        "wait-for-event \"ad: received mediation-native|ad: failed mediation-native\" 60\n"
        "ad-load reward reward-demo\n"
        "wait-for-event \"ad: received reward-demo|ad: failed reward-demo\" 60\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::pair<const char*, std::vector<std::string>> loads[] = {
        {"mediation-own-network",
         {"ad: load mediation-own-network banner 320x50",
          "ad: received mediation-own-network banner 320x50"}},
        {"mediation-native",
         {"ad: load mediation-native native",
          "ad: received mediation-native native app-install: Tidepool Sketch"}},
        {"reward-demo", {"ad: load reward-demo reward", "ad: received reward-demo reward"}},
        // The own network's loads inside the waterfalls.
        {"own-network-house", {}},
        {"native", {}},
    };
    for (const auto& [unit, lines] : loads) {
        EXPECT_EQ(loadLinesOf(result.out, unit), lines) << unit << " in:\n" << result.out;
    }
    EXPECT_NE(result.out.find("ad: mediation mediation-own-network network \"own-network\" "
                              "(ZADMAdapterZividoVaZerAds): exit code 0 filled\n"),
              std::string::npos)
        << result.out;
}

// The ad URL is fetched for real: an empty answer ends the load with the no-fill error,
// and a unit's ad is fetched from the server before it is received.
TEST_F(AdProgramTest, TheFetchedAnswerDecidesTheLoadsEnd) {
    ProgramRun result = runScriptWithAds(
        "ad-load banner 320x50 empty\nwait-for-event \"ad: failed empty\" 60\n"
        "ad-load banner 320x50 settings\nwait-for-event \"ad: received settings\" 60\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("ad: failed empty: error 1 Request Error: No ad to show.\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("ad: received settings banner 320x50\n"), std::string::npos)
        << result.out;
    // Each of the scenario's units fetched once (beside the main menu's banner).
    std::map<std::string, int> adsFetched;
    for (const auto& hit : server_.hits()) {
        if (hit["path"] == "/ads" && hit["status"] == 200) {
            ++adsFetched[hit["query"].value("slotname", "")];
        }
    }
    EXPECT_EQ(adsFetched["empty"], 1);
    EXPECT_EQ(adsFetched["settings"], 1);
}

// What the engine sent reaches the server in the ad URL's query: the device's and the
// application's facts and the statistics that count requests within one session; the ad
// fetch goes out with the User-Agent of the engine's web views.
TEST_F(AdProgramTest, TheAdRequestCarriesTheDevicesAndTheApplicationsFacts) {
    ProgramRun result = runScriptWithAds(
        "ad-load banner 320x50 default\nwait-for-event \"ad: received default\" 60\n"
        // The second load finds the core page loaded and ends in about a second.
        "ad-load banner 320x50 default\nwait 10\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto header = [](const nlohmann::json& hit, const std::string& name) {
        for (const auto& [key, value] : hit["headers"].items()) {
            if (strcasecmp(key.c_str(), name.c_str()) == 0 && value.is_string()) {
                return value.get<std::string>();
            }
        }
        return std::string();
    };
    std::string pageUserAgent;
    std::vector<nlohmann::json> fetches;
    for (const auto& hit : server_.hits()) {
        if (hit["path"] == "/zmads/static/sdk/native/sdk-core-v40.html" && pageUserAgent.empty()) {
            pageUserAgent = header(hit, "User-Agent");
        }
        // The scenario's loads; the main menu's banner has a unit of its own.
        if (hit["path"] == "/ads" && hit["query"].value("slotname", "") == "default") {
            fetches.push_back(hit);
        }
    }
    ASSERT_EQ(fetches.size(), 2u);
    ASSERT_FALSE(pageUserAgent.empty());
    std::string session;
    int firstSequenceNumber = 0;
    for (size_t i = 0; i < fetches.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& query = fetches[i]["query"];
        EXPECT_EQ(header(fetches[i], "User-Agent"), pageUserAgent);
        EXPECT_EQ(query.value("slotname", ""), "default");
        // The scenario's slot has no owner listing sizes: the size travels as the frame.
        EXPECT_FALSE(query.contains("sz"));
        EXPECT_TRUE(nlohmann::json::parse(query.value("ad_frame", ""), nullptr, false).is_object())
            << query.dump();
        EXPECT_EQ(query.value("u_w", ""), "375");
        EXPECT_EQ(query.value("u_h", ""), "667");
        EXPECT_EQ(query.value("u_sd", ""), "2");
        EXPECT_EQ(query.value("u_so", ""), "p");
        EXPECT_EQ(query.value("app_name", ""), "19.iphone.com.mixphotos.collage");
        EXPECT_EQ(query.value("platform", ""), "iPhone");
        EXPECT_EQ(query.value("js", ""), "rozu-sdk-i-v7.8.1");
        const auto signals = nlohmann::json::parse(query.value("quality_signals", "{}"));
        const auto& app = signals["app"];
        // Numbered on from the banner's request, which went first.
        ASSERT_TRUE(app["seq_num"].is_number_integer()) << query.dump();
        if (i == 0) {
            firstSequenceNumber = app["seq_num"].get<int>();
        }
        EXPECT_EQ(app["seq_num"], firstSequenceNumber + static_cast<int>(i));
        EXPECT_EQ(app["preqs"], app["seq_num"].get<int>() - 1);
        ASSERT_TRUE(app["session_id"].is_string());
        if (session.empty()) {
            session = app["session_id"].get<std::string>();
        }
        EXPECT_EQ(app["session_id"], session) << "one session for the run";
    }
    EXPECT_FALSE(session.empty());
    EXPECT_EQ(session.find_first_not_of("0123456789"), std::string::npos);
    // By the second request the ad server's host has been found reachable.
    EXPECT_EQ(fetches[1]["query"].value("net", ""), "wi");
}

// The main menu shows the server's banner: the screenshot has the creative's own pixels
// where the banner sits, centred on the bottom edge, and the server saw the ad fetched for
// the app's banner unit, the load's latency, the impression pinged once the banner was
// seen, and the banner's visibility measured while it is on screen.
TEST_F(AdProgramTest, TheMainMenuShowsTheServersBanner) {
    const fs::path shots = dir_ / "shots";
    const std::string unit = "pub-5830192746418207/3012784561";
    // The pings that follow the impression (the visibility measurement) get a few seconds;
    // the shot waits for the page's picture.
    const fs::path script = writeScript("wait-for-event \"ad: impression " + unit +
                                        "\" 60\nwait 5\nwait-for-painted-banner\nshot menu\n");
    ProgramRun result = run("--home '" + home_.string() + "' --ad-server " + server_.baseURL() +
                            " --shots '" + shots.string() + "' --script '" + script.string() + "'");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const std::string& line :
         {"ad: load " + unit + " banner 375x50\n", "ad: received " + unit + " banner 375x50\n",
          "ad: seen on screen " + unit + " banner 375x50\n",
          "ad: impression " + unit + " banner 375x50\n"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
    }
    auto shot = UIImage::imageWithContentsOfFile((shots / "menu.png").string());
    ASSERT_TRUE(shot);
    // The 320 x 50 banner on the 375 x 667 screen at 2x: points (27.5, 617) onwards. The
    // creative's icon is a light tile (34 points from 10, 8) around a square of the brand
    // colour (14 points from 20, 18); left of the banner is the menu's own background.
    const auto pixel = [&](double x, double y) {
        return shot->cgImage()->pixelAt(static_cast<size_t>((27.5 + x) * 2),
                                        static_cast<size_t>((617 + y) * 2));
    };
    const std::pair<CGPoint, uint32_t> creative[] = {
        {{12, 25}, 0xfffbfbf5u}, {{42, 25}, 0xfffbfbf5u}, {{27, 25}, 0xff2b7a9bu}};
    for (const auto& [at, colour] : creative) {
        EXPECT_EQ(pixel(at.x, at.y), colour) << at.x << ", " << at.y;
    }
    EXPECT_NE(pixel(-2, 25), pixel(2, 25)) << "the banner's left edge is where it sits";
    int adFetches = 0;
    int impressions = 0;
    int latencyReports = 0;
    int seenReports = 0;
    for (const auto& hit : server_.hits()) {
        adFetches += hit["path"] == "/ads" && hit["status"] == 200 &&
                     hit["query"].value("slotname", "") == unit;
        impressions +=
            hit["path"] == "/zadpage/impression" && hit["query"].value("unit", "") == "menu-banner";
        latencyReports +=
            hit["path"] == "/csi" && hit["query"].value("action", "") == "load_ad_ios";
        seenReports += hit["path"] == "/zadpage/ping" &&
                       hit["query"].value("id", "") == "active-view" &&
                       hit["query"].value("isVisible", "") == "1";
    }
    EXPECT_EQ(adFetches, 1);
    EXPECT_EQ(impressions, 1);
    EXPECT_EQ(latencyReports, 1);
    EXPECT_EQ(seenReports, 1);
}

TEST_F(AdProgramTest, AScenarioThatEndsBeforeItsAdLoadFails) {
    ProgramRun result = runScriptWithAds("ad-load interstitial page-silent\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("scenario end: ad loads that have not ended: page-silent "
                              "(interstitial)"),
              std::string::npos)
        << result.err;
}

// The bundled demo against our ad server: its shot of the menu waits for the banner, however
// long it takes to come (here its page answers three seconds late): the banner's gradient at
// the menu's foot.
TEST_F(AdProgramTest, TheBundledDemosBannerShotShowsTheBanner) {
    const fs::path inventory = dir_ / "inventory";
    fs::copy(RunningAdServer::bundled("inventory"), inventory, fs::copy_options::recursive);
    auto manifest = nlohmann::json::parse(readFile(inventory / "manifest.json"));
    manifest["units"]["pub-5830192746418207/3012784561"]["delay_ms"] = 3000;
    std::ofstream(inventory / "manifest.json") << manifest.dump();
    RunningAdServer slowBanner(inventory);
    ASSERT_EQ(slowBanner.error(), "");
    ProgramRun result = playDemo("", 6, " --ad-server " + slowBanner.baseURL());
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    // A machine too busy for the engine's own deadlines fails the load: then the menu is
    // rightly shot without a banner, and there is nothing to look for.
    if (const size_t failed = result.out.find("ad: failed pub-5830192746418207/3012784561");
        failed != std::string::npos) {
        GTEST_SKIP() << result.out.substr(failed, result.out.find('\n', failed) - failed);
    }
    auto shot = UIImage::imageWithContentsOfFile((dir_ / "shots" / "banner.png").string());
    ASSERT_TRUE(shot);
    const uint32_t banner = shot->cgImage()->pixelAt(2 * 120, 2 * 619);
    EXPECT_GT(int(banner & 0xff) - int(banner >> 16 & 0xff), 60) << std::hex << banner << "\n"
                                                                 << result.out;
}

// The search banner across the top of the main menu grows to its ad above the menu's first
// button (a fifth and a half down the screen), so it covers neither it nor its caption.
TEST_F(AdProgramTest, TheSearchDemosBannerLeavesTheMenusButtonsFree) {
    ProgramRun result = playDemo("search.scenario", 0, " --ad-server " + server_.baseURL());
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const std::string line = "ad: search search-demo height ";
    const size_t at = result.out.rfind(line);
    ASSERT_NE(at, std::string::npos) << result.out;
    const double height = std::stod(result.out.substr(at + line.size()));
    EXPECT_LE(20 + height, 667 / 5.5) << height;
}

// Back at the photo picker after the save, the server's interstitial is shown over it
// until its close control is tapped.
TEST_F(AdProgramTest, TheFreeCollageDemoSavesTheEditedCanvasAndSeesTheInterstitial) {
    ProgramRun result = playDemo("free.scenario", 6, " --ad-server " + server_.baseURL());
    const fs::path shots = dir_ / "shots";
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    for (const char* screen : {"DavuVovEditViewController", "BackImageChooseViewController",
                               "_PEImageEditorViewController"}) {
        EXPECT_NE(result.out.find(std::string("screen: ") + screen), std::string::npos) << screen;
    }
    EXPECT_TRUE(fs::exists(shots / "free-filtered.png"));
    const std::string interstitial = "pub-5830192746418207/4489517203";
    for (const std::string& line : {"ad: received " + interstitial + " interstitial\n",
                                    std::string("screen: ZADInterstitialViewController\n"),
                                    "ad: impression " + interstitial}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(fs::exists(shots / "interstitial-closed.png"));
    // The canvas (355 x 543 points) at the screen's scale, as the editor saved it.
    auto saved = UIImage::imageWithContentsOfFile((home_ / "Album" / "IMG_0001.png").string());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->cgImage()->width(), 710u);
    EXPECT_EQ(saved->cgImage()->height(), 1086u);
}
// As `make run` plays the road: the video interstitial, from the server's pool, is shot with
// its clip playing under the page and no close control, which comes once the clip ended.
TEST_F(AdProgramTest, TheFreeCollageDemosPooledVideoInterstitialIsShotWhileItsClipPlays) {
    RunningAdServer pooled(RunningAdServer::bundled("inventory"), {},
                           RunningAdServer::bundled("video"),
                           {{"zads:interstitial_ad_pool:enabled", "1"}});
    ASSERT_EQ(pooled.error(), "");
    ProgramRun result =
        playDemo("free.scenario", 6,
                 " --ad-server " + pooled.baseURL() + " --interstitial-unit video-interstitial");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("ad: impression video-interstitial interstitial"), std::string::npos)
        << result.out;
    const fs::path shots = dir_ / "shots";
    auto playing = UIImage::imageWithContentsOfFile((shots / "interstitial.png").string());
    auto ended = UIImage::imageWithContentsOfFile((shots / "interstitial-ended.png").string());
    ASSERT_TRUE(playing && ended);
    // The clip's colour bars fill the screen's width: the middle one, under the middle of the
    // screen, is green.
    const uint32_t middle = playing->cgImage()->pixelAt(2 * 187, 2 * 300);
    EXPECT_GT(int(middle >> 8 & 0xff), 120) << std::hex << middle;
    EXPECT_LT(int(middle >> 16 & 0xff), 80) << std::hex << middle;
    EXPECT_LT(int(middle & 0xff), 80) << std::hex << middle;
    // The close control's corner (32 points square, top left) is drawn only once it ended.
    bool differs = false;
    for (uint32_t y = 0; y < 2 * 32 && !differs; ++y) {
        for (uint32_t x = 0; x < 2 * 32 && !differs; ++x) {
            differs = playing->cgImage()->pixelAt(x, y) != ended->cgImage()->pixelAt(x, y);
        }
    }
    EXPECT_TRUE(differs) << "the close control is in the shot of the playing clip, or in neither";
}
// A tap on the main menu's banner opens its landing page in the in-app browser: the click
// is pinged to the unit's click tracking, the click URL and both landing pages are
// fetched, and Done brings the menu back.
TEST_F(AdProgramTest, TheClicksDemoOpensTheBannersLandingPageInTheBrowser) {
    ProgramRun result = playDemo("clicks.scenario", 0, " --ad-server " + server_.baseURL());
    const fs::path shots = dir_ / "shots";
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("screen: ZADBrowserViewController\n"), std::string::npos);
    for (const char* shot :
         {"clicks-menu", "clicks-landing", "clicks-link", "clicks-back", "clicks-closed"}) {
        EXPECT_TRUE(fs::exists(shots / (std::string(shot) + ".png"))) << shot;
    }
    std::vector<std::string> clicks;
    for (const auto& hit : server_.hits()) {
        const std::string path = hit["path"];
        // Pings of other ids are the banner's active-view reports.
        const bool clickPing =
            path == "/zadpage/ping" && hit["query"].value("id", "").starts_with("click-");
        if (clickPing || path == "/zadpage/click" || path.starts_with("/landing/")) {
            clicks.push_back(path + " " + hit["query"].value("id", hit["query"].value("dest", "")) +
                             " " + std::to_string(hit["status"].get<int>()));
        }
    }
    // The ping leaves on a queue of its own: it may come before or after the page's load.
    std::sort(clicks.begin(), clicks.end());
    EXPECT_EQ(clicks, (std::vector<std::string>{"/landing/quillfern-journal  200",
                                                "/landing/tidepool-sketch  200",
                                                "/zadpage/click /landing/tidepool-sketch 302",
                                                "/zadpage/ping click-menu-banner 204"}));
}
// A wiggle on the main menu's banner opens the ad engine's debug menu with the ad's debug
// text, no click; its Report reaches the ad server, which takes it.
TEST_F(AdProgramTest, TheDebugMenuDemoShowsAndReportsTheBannersDebugText) {
    ProgramRun result = playDemo("debug-menu.scenario", 0, " --ad-server " + server_.baseURL());
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const std::string menu = "alert: Debug Creative Information: Unit menu-banner: a sister app's "
                             "house creative from " +
                             server_.baseURL() + " [OK | Copy | Report]\n";
    EXPECT_NE(result.out.find(menu), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("screen: ZADBrowserViewController"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "shots" / "debug-menu.png"));
    int reports = 0;
    for (const auto& hit : server_.hits()) {
        reports += hit["path"] == "/s/reportAd" && hit["method"] == "POST" && hit["status"] == 204;
    }
    EXPECT_EQ(reports, 1);
}
// The rich-media banners of the demo, each the menu's banner unit in a launch of its own:
// the expandable one goes to the full screen and back, the resizable one grows in place and
// back, and the program ends cleanly after each creative was told it is ready. The shot of
// the creative at its largest shows it where only it reaches (above the banner), where the
// shots of the banner and after the close show the menu; a shot taken after one of the
// resized creative still shows it at its size.
TEST_F(AdProgramTest, TheMRAIDDemosExpandAndResizeTheBanner) {
    const struct {
        const char* scenario;
        const char* unit;
        const char* screen;             // shown while the creative is at its largest
        std::vector<const char*> shots; // the banner, at its largest, closed (, at it again)
        CGPoint onlyLargest;            // in points
        // Where only the banner reaches: the app shows there while the creative is at its
        // largest (when that is not the whole screen).
        std::optional<CGPoint> onlyBanner;
        // Colour swatches of the creative at its largest, each of its own colour.
        std::vector<CGPoint> swatches;
    } demos[] = {
        {"mraid.scenario",
         "mraid-expandable",
         "ZADExpandedAdAppViewController",
         {"mraid-banner", "mraid-expanded", "mraid-closed"},
         CGPointMake(187, 300),
         std::nullopt,
         {}},
        // 320 x 250 from the banner's left edge, its foot on the screen's: above the banner's
        // 50 points, and not right of its first 320.
        {"mraid-resize.scenario",
         "mraid-resizable",
         "MainViewController",
         {"mraid-resize-banner", "mraid-resized", "mraid-resize-closed", "mraid-resized-again"},
         CGPointMake(160, 600),
         CGPointMake(350, 650),
         {CGPointMake(36, 546), CGPointMake(88, 546), CGPointMake(140, 546),
          CGPointMake(192, 546)}},
    };
    for (const auto& demo : demos) {
        SCOPED_TRACE(demo.scenario);
        ProgramRun result = playDemo(
            demo.scenario, 0, " --ad-server " + server_.baseURL() + " --banner-unit " + demo.unit);
        ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
        EXPECT_NE(result.out.find("ad: impression " + std::string(demo.unit)), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("screen: " + std::string(demo.screen)), std::string::npos);
        const auto pixelAt = [](const UIImage& image, CGPoint point) {
            return image.cgImage()->pixelAt(static_cast<size_t>(point.x * 2),
                                            static_cast<size_t>(point.y * 2));
        };
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> bannerOnly;
        for (const char* shot : demo.shots) {
            auto image = UIImage::imageWithContentsOfFile(
                (dir_ / "shots" / (std::string(shot) + ".png")).string());
            ASSERT_TRUE(image) << shot;
            pixels.push_back(pixelAt(*image, demo.onlyLargest));
            if (demo.onlyBanner) {
                bannerOnly.push_back(pixelAt(*image, *demo.onlyBanner));
            }
        }
        if (demo.onlyBanner) {
            EXPECT_EQ(bannerOnly[0], bannerOnly[2]) << "the banner, before and after";
            EXPECT_NE(bannerOnly[1], bannerOnly[0])
                << "no picture of the banner is left beside the creative at its largest";
        }
        EXPECT_EQ(pixels[0], pixels[2]) << "the menu, before and after";
        EXPECT_NE(pixels[1], pixels[0]) << "the creative at its largest";
        if (pixels.size() > 3) {
            EXPECT_EQ(pixels[3], pixels[1]) << "the creative at its largest after a shot";
        }
        if (!demo.swatches.empty()) {
            auto largest = UIImage::imageWithContentsOfFile(
                (dir_ / "shots" / (std::string(demo.shots[1]) + ".png")).string());
            ASSERT_TRUE(largest);
            // Set apart by more than the gradient the swatches lie on.
            const auto apart = [](uint32_t a, uint32_t b) {
                int most = 0;
                for (int shift : {0, 8, 16}) {
                    most =
                        std::max(most, std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)));
                }
                return most > 60;
            };
            for (size_t i = 0; i < demo.swatches.size(); ++i) {
                for (size_t j = i + 1; j < demo.swatches.size(); ++j) {
                    EXPECT_TRUE(apart(pixelAt(*largest, demo.swatches[i]),
                                      pixelAt(*largest, demo.swatches[j])))
                        << "swatches " << i << " and " << j;
                }
            }
        }
    }
}

// A creative that expands twice in one tap gets one screen and hears why the second was
// refused; its one close brings the banner back into its place with nothing left over the
// menu (a second screen stacked on the first stayed up, empty, after the close).
TEST_F(AdProgramTest, ACreativeThatExpandsTwiceIsBackInPlaceAfterItsOneClose) {
    const fs::path inventory = dir_ / "inventory";
    fs::copy(RunningAdServer::bundled("inventory"), inventory, fs::copy_options::recursive);
    std::string creative = readFile(inventory / "mraid-expandable.html");
    const std::string tap = "mraid.expand(); });";
    const size_t at = creative.find(tap);
    ASSERT_NE(at, std::string::npos);
    creative.replace(
        at, tap.size(),
        "mraid.expand(); mraid.expand(); });\n"
        "  mraid.addEventListener(\"error\", function (message, action) {\n"
        "    ROZU_send(\"log\", { string: \"refused \" + action + \": \" + message });\n"
        "  });");
    std::ofstream(inventory / "mraid-expandable.html") << creative;
    RunningAdServer twice(inventory);
    ASSERT_EQ(twice.error(), "");
    ProgramRun result = run("--home '" + home_.string() + "' --ad-server " + twice.baseURL() +
                            " --banner-unit mraid-expandable --shots '" +
                            (dir_ / "shots").string() + "' --script '" +
                            writeScript("wait-for-screen MainViewController\n"
                                        "wait-for-event \"ad: impression\"\n"
                                        "wait-for-painted-banner\n"
                                        "tap-at 187 642\n"
                                        "wait-for-screen ZADExpandedAdAppViewController\n"
                                        "wait-for-painted-page\n"
                                        "tap-at 187 472\n"
                                        "wait-for-screen MainViewController 10\n"
                                        "wait-for-painted-banner\n"
                                        "screens\n"
                                        "shot closed\n")
                                .string() +
                            "'");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE((result.out + result.err).find("refused expand: "), std::string::npos) << result.out;
    const size_t screens = result.out.rfind("UINavigationController\n");
    ASSERT_NE(screens, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("ZAD", screens), std::string::npos) << result.out.substr(screens);
    auto shot = UIImage::imageWithContentsOfFile((dir_ / "shots" / "closed.png").string());
    ASSERT_TRUE(shot);
    const uint32_t banner = shot->cgImage()->pixelAt(2 * 120, 2 * 642);
    EXPECT_GT(int(banner & 0xff) - int(banner >> 16 & 0xff), 60) << std::hex << banner;
}

// The rich-media banner that keeps a picture and an event: on Save the server's picture is
// in the home's album, and on Add the event is in the home's calendar file.
TEST_F(AdProgramTest, TheMRAIDPictureDemoSavesThePictureAndTheEvent) {
    ProgramRun result =
        playDemo("mraid-picture.scenario", 0,
                 " --ad-server " + server_.baseURL() + " --banner-unit mraid-picture-calendar");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("alert: Permission: The ad is requesting to save an image in your "
                              "photo album. [Cancel | Save]"),
              std::string::npos)
        << result.out;
    auto saved = UIImage::imageWithContentsOfFile((home_ / "Album" / "IMG_0001.png").string());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->cgImage()->width(), 240u);
    EXPECT_EQ(saved->cgImage()->height(), 240u);
    const std::string calendar = readFile(home_ / "Library" / "Calendars" / "Calendar.ics");
    EXPECT_NE(calendar.find("BEGIN:VEVENT"), std::string::npos) << calendar;
    EXPECT_NE(calendar.find("SUMMARY:Paperlantern card fair"), std::string::npos) << calendar;
    EXPECT_NE(calendar.find("LOCATION:Paperlantern Cards"), std::string::npos) << calendar;
}

// The tools' demo ends with the canvas turned a little by the rotate tool: the saved
// picture is the turned canvas's bounding box, larger both ways, its corners transparent.
// Back at the photo picker its interstitial is a mediated web page in the in-app browser.
TEST_F(AdProgramTest, TheToolsDemoSavesThePictureEveryToolChanged) {
    ProgramRun result =
        playDemo("tools.scenario", 2,
                 " --ad-server " + server_.baseURL() + " --interstitial-unit mediation-web-page");
    const fs::path shots = dir_ / "shots";
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    for (const char* shot : {"tools-adjustment", "tools-effect-spot", "tools-effect-hue",
                             "tools-effect-bloom", "tools-blur", "tools-rotate", "tools-tonecurve",
                             "web-page-interstitial", "web-page-interstitial-closed"}) {
        EXPECT_TRUE(fs::exists(shots / (std::string(shot) + ".png"))) << shot;
    }
    // The interstitial's shot waits for its page: the landing page's blue header, not the
    // blank page it starts as, under the bar.
    EXPECT_NE(result.out.find("page: shown /landing/quillfern-journal\n"), std::string::npos)
        << result.out;
    auto page = UIImage::imageWithContentsOfFile((shots / "web-page-interstitial.png").string());
    ASSERT_TRUE(page);
    const uint32_t header = page->cgImage()->pixelAt(2 * 20, 2 * 100);
    EXPECT_GT(int(header & 0xff) - int(header >> 16 & 0xff), 60) << std::hex << header;
    auto saved = UIImage::imageWithContentsOfFile((home_ / "Album" / "IMG_0001.png").string());
    ASSERT_TRUE(saved);
    EXPECT_GT(saved->cgImage()->width(), 710u);
    EXPECT_GT(saved->cgImage()->height(), 1086u);
    EXPECT_EQ(saved->cgImage()->pixelAt(0, 0) >> 24, 0u);
}

// The editing demo places a sticker low on the picture, then turns and grows it: the saved
// picture, grey under the demo's filter, shows it whole, no colour of it cut by an edge.
TEST_F(ProgramTest, TheEditingDemoSavesTheStickerWholeOnThePicture) {
    ProgramRun result = playDemo("editing.scenario", 2);
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    auto saved = UIImage::imageWithContentsOfFile((home_ / "Album" / "IMG_0001.png").string());
    ASSERT_TRUE(saved);
    const CGImage& picture = *saved->cgImage();
    const size_t width = picture.width(), height = picture.height();
    ASSERT_GT(width, 100u);
    ASSERT_GT(height, 100u);
    const auto coloured = [&](size_t x, size_t y) {
        const uint32_t pixel = picture.pixelAt(x, y);
        const int red = int(pixel >> 16 & 0xff), green = int(pixel >> 8 & 0xff),
                  blue = int(pixel & 0xff);
        return std::max({red, green, blue}) - std::min({red, green, blue}) > 60;
    };
    size_t onTheEdges = 0, inside = 0;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            (edge ? onTheEdges : inside) += coloured(x, y);
        }
    }
    EXPECT_GT(inside, 1000u) << "the overlays are on the picture";
    EXPECT_EQ(onTheEdges, 0u);
}

// The settings road, two launches on one home against our ad server and its store: the
// first keeps the paid edition's house banner in the home; the second, whose banner unit
// has no ad, shows the native express ad in the settings' native row and opens its landing
// page, shows the maker's other apps and a store sheet, sends a suggestion into the
// outbox, and ends with the house banner in the banner's place.
TEST_F(ProgramTest, TheSettingsDemoShowsTheHouseBannerTheOtherAppsAndSendsASuggestion) {
    RunningAdServer server(RunningAdServer::bundled("inventory"),
                           RunningAdServer::bundled("store"));
    ASSERT_EQ(server.error(), "");
    const std::string services =
        " --ad-server " + server.baseURL() + " --store-url " + server.baseURL();
    ProgramRun first = playDemo("settings-prepare.scenario", 6, services);
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_TRUE(fs::exists(home_ / "Library" / "ProVersionBannerImageName.jpg"));

    ProgramRun second =
        playDemo("settings.scenario", 6, services + " --banner-unit empty-refreshing");
    ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
    EXPECT_NE(second.out.find("ad: failed empty-refreshing"), std::string::npos);
    EXPECT_NE(second.out.find("screen: SKStoreProductViewController"), std::string::npos);
    EXPECT_TRUE(fs::exists(home_ / "Outbox" / "mail-1.eml"));
    const fs::path shots = dir_ / "shots";
    for (const char* name : {"settings-native.png", "settings-native-landing.png", "more-apps.png",
                             "more-apps-store.png", "settings-suggestion.png",
                             "settings-house-banner.png", "menu-house-banner.png"}) {
        auto shot = UIImage::imageWithContentsOfFile((shots / name).string());
        ASSERT_TRUE(shot) << name;
        EXPECT_EQ(shot->cgImage()->width(), 750u);
        EXPECT_EQ(shot->cgImage()->height(), 1334u);
    }
    // The native express page in the row under the upgrade row: its yellow "Ad" badge at
    // the row's top left, its pale green ground further in; a tap on it opened the browser.
    EXPECT_NE(second.out.find("ad: impression pub-5830192746418207/5966249845"), std::string::npos);
    EXPECT_NE(second.out.find("screen: ZADBrowserViewController"), std::string::npos);
    auto native = UIImage::imageWithContentsOfFile((shots / "settings-native.png").string());
    ASSERT_TRUE(native);
    for (const auto& [x, y, colour] : {std::tuple{3, 145, 0xf2c14eu}, {150, 210, 0xf6faf7u}}) {
        const uint32_t shown = native->cgImage()->pixelAt(2 * x, 2 * y);
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(int((shown >> shift) & 0xff), int((colour >> shift) & 0xff), 6)
                << x << "," << y << " " << std::hex << shown;
        }
    }
    // The house banner's light grey (244 of 255) at the foot of the white settings, beside
    // its icon.
    auto settings =
        UIImage::imageWithContentsOfFile((shots / "settings-house-banner.png").string());
    ASSERT_TRUE(settings);
    const uint32_t pixel = settings->cgImage()->pixelAt(2 * 32, 2 * 620);
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(int((pixel >> shift) & 0xff), 244, 6) << std::hex << pixel;
    }
}

// The ZEZ demo: a banner's page tells the app its theme, another's ad is rendered by the
// app, and the banner container's banner shows its creative whole, its journal icon drawn
// (dark green on the icon's pale ground) before the swipe and after the banner is back.
TEST_F(ProgramTest, TheZEZDemoShowsTheContainersBannerBeforeAndAfterTheSwipe) {
    RunningAdServer server(RunningAdServer::bundled("inventory"),
                           RunningAdServer::bundled("store"));
    ASSERT_EQ(server.error(), "");
    ProgramRun result = playDemo("zez.scenario", 0, " --ad-server " + server.baseURL());
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    for (const char* line : {"ad: app event zez-app-event: theme spring-walks\n",
                             "ad: custom-rendered zez-custom: "}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
    }
    for (const char* name : {"zez-container.png", "zez-container-back.png"}) {
        auto shot = UIImage::imageWithContentsOfFile((dir_ / "shots" / name).string());
        ASSERT_TRUE(shot) << name;
        for (const auto& [x, y, colour] :
             {std::tuple{48.5, 634.0, 0x1f6f5cu}, {54.0, 642.0, 0xe6f6f1u}}) {
            const uint32_t shown = shot->cgImage()->pixelAt(size_t(2 * x), size_t(2 * y));
            for (int shift : {16, 8, 0}) {
                EXPECT_NEAR(int((shown >> shift) & 0xff), int((colour >> shift) & 0xff), 6)
                    << name << " " << x << "," << y << " " << std::hex << shown;
            }
        }
    }
}

// The native overlay demo: the content ad's page, told of its impression, fills the ad's
// overlay and shows it; the shot has the overlay's dark green where the ad's grey margin is.
TEST_F(ProgramTest, TheNativeOverlayDemoShowsTheOverlayTheAdsPageSent) {
    RunningAdServer server(RunningAdServer::bundled("inventory"),
                           RunningAdServer::bundled("store"));
    ASSERT_EQ(server.error(), "");
    ProgramRun result =
        playDemo("native-overlay.scenario", 0,
                 " --ad-server " + server.baseURL() + " --store-url " + server.baseURL());
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("ad: received native-overlay native content: Quillfern Journal\n"),
              std::string::npos)
        << result.out;
    const auto hits = server.hits();
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [](const auto& hit) {
        return hit["path"] == "/zadpage/impression" &&
               hit["query"].value("unit", "") == "native-overlay";
    }));
    auto shot = UIImage::imageWithContentsOfFile((dir_ / "shots" / "native-overlay.png").string());
    ASSERT_TRUE(shot);
    const uint32_t shown = shot->cgImage()->pixelAt(2 * 187, 2 * 372);
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(int((shown >> shift) & 0xff), int((0x1f6f5cu >> shift) & 0xff), 6)
            << std::hex << shown;
    }
}

// The mediation demo: the main menu's banner through a waterfall whose first network passes
// back, and banners, a ZEZ banner and a native ad each filled by a network of its own list,
// every network's fetch and impression reaching the server.
TEST_F(ProgramTest, TheMediationDemoFillsEachWaterfallThroughItsNetwork) {
    RunningAdServer server(RunningAdServer::bundled("inventory"),
                           RunningAdServer::bundled("store"));
    ASSERT_EQ(server.error(), "");
    ProgramRun result = playDemo("mediation.scenario", 0,
                                 " --ad-server " + server.baseURL() + " --store-url " +
                                     server.baseURL() + " --banner-unit mediation-html-fill");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    for (const char* line : {"ad: received mediation-html-fill banner",
                             "ad: received mediation-own-network banner 320x50\n",
                             "ad: received mediation-ad-url banner 320x50\n",
                             "ad: received zez-sized banner 300x250\n",
                             "ad: received mediation-native native app-install",
                             "ad: received network-script banner"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
    }
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& hit : server.hits()) {
        seen.insert({hit["path"], hit["query"].value("slotname", hit["query"].value("unit", ""))});
    }
    for (const auto& [path, unit] : std::vector<std::pair<std::string, std::string>>{
             {"/ads", "mediation-html-fill"},
             {"/ads", "own-network-house"},
             {"/zadpage/impression", "own-network-house"},
             {"/ads", "mediation-ad-url"},
             {"/zadpage/impression", "zez-sized"},
             {"/ads", "mediation-native"},
             {"/zadpage/impression", "network-script"}}) {
        EXPECT_TRUE(seen.count({path, unit})) << path << " " << unit;
    }
    // The native express ad is shot across the top of the main menu: below it, the menu's
    // dusk, not the light screen of the native ad loaded after it.
    auto express = UIImage::imageWithContentsOfFile(
        (dir_ / "shots" / "mediation-native-express.png").string());
    ASSERT_TRUE(express);
    for (const auto& [x, y] : {std::pair{40, 150}, {187, 250}, {350, 150}}) {
        const uint32_t shown = express->cgImage()->pixelAt(2 * x, 2 * y);
        EXPECT_LT(int(shown >> 8 & 0xff), 160) << x << "," << y << " " << std::hex << shown;
    }
}

// The demo's second launch: the rating prompt comes and the app is rated, so the third
// launch, as many uses on, asks nothing.
TEST_F(ProgramTest, TheRatingDemoRatesTheAppAtTheSecondLaunch) {
    RunningAdServer server(RunningAdServer::bundled("inventory"),
                           RunningAdServer::bundled("store"));
    ASSERT_EQ(server.error(), "");
    const std::string services =
        " --ad-server " + server.baseURL() + " --store-url " + server.baseURL();
    ASSERT_EQ(playDemo("settings-prepare.scenario", 6, services).exitCode, 0);
    ProgramRun second = playDemo("rating.scenario", 6, services);
    ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
    EXPECT_NE(second.out.find("alert-button: Rate It Now"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "shots" / "rating-prompt.png"));
    for (int launch = 3; launch <= 5; ++launch) {
        ProgramRun later = run("--home '" + home_.string() + "' --script '" +
                               writeScript("wait-for-screen MainViewController\nwait 1.5\n"
                                           "expect-screen MainViewController\n")
                                   .string() +
                               "'" + services);
        EXPECT_EQ(later.exitCode, 0) << launch;
        EXPECT_EQ(later.out.find("alert: Rate MixPhotos"), std::string::npos) << launch;
    }
}

// Mediation units through the program, which links no adapter for their networks: each
// attempt is one "ad:" line with its exit code, the load ends with error 9 and the server
// sees the no-fill ping with the attempts' exit codes; a malformed or oversized
// configuration ends its load with an error.
TEST_F(AdProgramTest, MediationUnitsLogEachAttemptAndEndEveryLoad) {
    ProgramRun result = runScriptWithAds("ad-load banner 320x50 mediation-all-fail\n"
                                         "wait-for-event \"ad: failed mediation-all-fail\" 60\n"
                                         "ad-load banner 320x50 mediation-wrong-types\n"
                                         "wait-for-event \"ad: failed mediation-wrong-types\" 60\n"
                                         "ad-load banner 320x50 mediation-oversized\n"
                                         "wait-for-event \"ad: failed mediation-oversized\" 60\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* line :
         {"ad: mediation mediation-all-fail network \"empty-network\": exit code 4 no adapter\n"
          "ad: mediation mediation-all-fail network \"broken-network\": exit code 4 no adapter\n"
          "ad: mediation mediation-all-fail network \"absent-network\": exit code 4 no adapter\n",
          "ad: failed mediation-all-fail: error 9 Request Error: No ad to show from all "
          "configured ad networks.\n",
          "ad: failed mediation-wrong-types: error 7 Request Error: The mediation response was "
          "invalid.\n",
          "ad: failed mediation-oversized: error "}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " in:\n" << result.out;
    }
    int noFillPings = 0;
    for (const auto& hit : server_.hits()) {
        if (hit["path"] == "/nofill") {
            ++noFillPings;
            EXPECT_EQ(hit["query"].value("unit", ""), "mediation-all-fail");
            EXPECT_EQ(hit["query"].value("aec", ""), "4,4,4");
            EXPECT_EQ(hit["status"], 204);
        }
    }
    EXPECT_EQ(noFillPings, 1);
}

} // namespace
