// The ad-server program: its first line names where it listens, it serves there, and a
// signal stops it cleanly; its exit status says why it ended.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Every wait on the program is bounded: what it does not do within this, it never will.
constexpr auto kWait = std::chrono::seconds(60);

struct Started {
    pid_t pid = -1;
    // The reading end of its output.
    int out = -1;
    std::string buffered;
};

// Starts the program with its output (both streams) on a pipe. Between the fork and the exec
// the child only calls what is safe in a forked copy of a threaded process: its words are
// made before.
Started start(std::vector<std::string> arguments) {
    int pipes[2];
    if (::pipe(pipes) != 0) {
        return {};
    }
    arguments.insert(arguments.begin(), MP_AD_SERVER_PATH);
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipes[1], 1);
        ::dup2(pipes[1], 2);
        ::close(pipes[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipes[1]);
    return {pid, pipes[0], {}};
}

// Its next line, newline included; empty at the end of its output. A line that does not
// come in time fails the test.
std::string line(Started& program) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    for (;;) {
        const size_t newline = program.buffered.find('\n');
        if (newline != std::string::npos) {
            std::string next = program.buffered.substr(0, newline + 1);
            program.buffered.erase(0, newline + 1);
            return next;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{program.out, POLLIN, 0};
        const int ready =
            left.count() > 0 ? ::poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char buffer[512];
        const ssize_t n = ready > 0 ? ::read(program.out, buffer, sizeof buffer) : 0;
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            ADD_FAILURE() << "the program wrote no line within " << kWait.count() << " s";
        }
        if (n <= 0) {
            std::string rest = std::move(program.buffered);
            program.buffered.clear();
            return rest;
        }
        program.buffered.append(buffer, static_cast<size_t>(n));
    }
}

// Its exit code (-1 when a signal ended it); a program that does not end in time is killed
// and fails the test.
int exitStatus(Started& program) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(program.pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        ::kill(program.pid, SIGKILL);
        ::waitpid(program.pid, &status, 0);
        ADD_FAILURE() << "the program did not end within " << kWait.count() << " s: killed";
    }
    ::close(program.out);
    program.out = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AdServerProgramTest, PrintsWhereItListensServesAndStopsOnASignal) {
    TempFolder folder;
    for (int signal : {SIGTERM, SIGINT}) {
        auto program = start({"--port", "0", "--hits", folder.file("hits.jsonl")});
        ASSERT_GE(program.out, 0);
        const auto first = line(program);
        ASSERT_EQ(first.rfind("listening on http://127.0.0.1:", 0), 0u) << first;
        const auto url = first.substr(13, first.size() - 14);
        httplib::Client client(url);
        auto page = client.Get("/zmads/static/sdk/native/sdk-core-v40.html");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        ::kill(program.pid, signal);
        EXPECT_EQ(exitStatus(program), 0) << "signal " << signal;
    }
    EXPECT_NE(TempFolder::read(folder.file("hits.jsonl")).find("sdk-core-v40.html"),
              std::string::npos);
}

// Settings given on the command line reach the core page, a later one of a name winning.
TEST(AdServerProgramTest, ItsCorePageCarriesTheSettingsItWasGiven) {
    auto program =
        start({"--port", "0", "--constant", "zads:interstitial_ad_pool:enabled=1", "--constant",
               "ping_interval=30", "--constant", "ping_interval=45", "--constant", "note=a=b"});
    ASSERT_GE(program.out, 0);
    const auto first = line(program);
    ASSERT_EQ(first.rfind("listening on http://127.0.0.1:", 0), 0u) << first;
    httplib::Client client(first.substr(13, first.size() - 14));
    auto page = client.Get("/zmads/static/sdk/native/sdk-core-v40.html");
    ::kill(program.pid, SIGTERM);
    EXPECT_EQ(exitStatus(program), 0);
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find(R"(<script type="application/json" id="ad-constants">)"
                              R"({"note":"a=b","ping_interval":"45",)"
                              R"("zads:interstitial_ad_pool:enabled":"1"}</script>)"),
              std::string::npos)
        << page->body.substr(0, 800);
}

// What it cannot start on it says and exits 1; a malformed option is the caller's mistake,
// 2 as for the app; asked for its version, it says it and exits 0.
TEST(AdServerProgramTest, ItsExitStatusSaysWhyItEnded) {
    TempFolder folder;
    folder.write("inventory/manifest.json", "{}");
    const struct {
        std::vector<std::string> arguments;
        const char* message;
        int exitCode;
    } cases[] = {
        {{"--inventory", folder.file("inventory")}, "manifest.json: \"banners\"", 1},
        {{"--inventory", folder.file("missing")}, "cannot read", 1},
        {{"--hits", folder.file("no/such/folder/hits.jsonl")}, "cannot write the hits file", 1},
        {{"--video", folder.file("no-such-folder")}, "cannot read the video folder", 1},
        {{"--port", "70000"}, "--port: 70000 is out of range", 2},
        {{"--port", "x"}, "--port: 'x' is not a number", 2},
        {{"--port", "0x50"}, "--port: '0x50' is not a number", 2},
        {{"--port", "-1"}, "--port: '-1' is not a number", 2},
        {{"--port", ""}, "--port: '' is not a number", 2},
        {{"--port", "99999999999999999999"}, "--port: 99999999999999999999 is out of range", 2},
        {{"--constant", "no-value"}, "NAME=VALUE", 2},
        {{"--constant", "=1"}, "NAME=VALUE", 2},
        {{"--no-such-option"}, "--no-such-option", 2},
        {{"--version"}, "ad-server 1.0\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        auto program = start(c.arguments);
        ASSERT_GE(program.out, 0);
        std::string output;
        for (std::string next = line(program); !next.empty(); next = line(program)) {
            output += next;
        }
        EXPECT_EQ(exitStatus(program), c.exitCode) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

// A port another server holds is not shared: the second server says so and ends, rather
// than taking some of the first one's requests.
TEST(AdServerProgramTest, ASecondServerOnATakenPortEnds) {
    auto first = start({"--port", "0"});
    ASSERT_GE(first.out, 0);
    const auto listening = line(first);
    ASSERT_EQ(listening.rfind("listening on http://127.0.0.1:", 0), 0u) << listening;
    const std::string port = listening.substr(30, listening.size() - 31);

    auto second = start({"--port", port});
    ASSERT_GE(second.out, 0);
    std::string output;
    for (std::string next = line(second); !next.empty(); next = line(second)) {
        output += next;
        if (next.rfind("listening on", 0) == 0) {
            ::kill(second.pid, SIGTERM);
        }
    }
    EXPECT_EQ(exitStatus(second), 1) << output;
    EXPECT_EQ(output, "ad-server: port " + port + " is in use\n");
    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(exitStatus(first), 0);
}
} // namespace
