// ad-server: our ad server on the loopback, for the app, its scenarios and people trying
// the ad engine. Prints "listening on URL" once it accepts connections; stops on SIGINT
// or SIGTERM.
#include "adserver/AdServer.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr const char* kVersion = "1.0";

// A port in decimal digits only. Read as the text it is: CLI11's own reading of a number
// takes "0x50" as 80 and "010" as 8, and calls "abc" out of range.
CLI::Validator portCheck() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
                return "'" + text + "' is not a number (a port is 0 to 65535)";
            }
            const auto significant = text.find_first_not_of('0');
            if (significant != std::string::npos &&
                (text.size() - significant > 5 || std::stoi(text.substr(significant)) > 65535)) {
                return text + " is out of range (a port is 0 to 65535)";
            }
            return {};
        },
        "0..65535");
}

std::filesystem::path programDirectory() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}
} // namespace

int main(int argc, char** argv) {
    const auto home = programDirectory();
    std::string port = "0";
    AdServer::Configuration configuration{home / "site", home / "inventory", {},
                                          "127.0.0.1",   home / "store",     home / "video"};
    CLI::App app("Serves the ad engine's core page, ads from an inventory folder, tracking\n"
                 "and report endpoints, on 127.0.0.1.",
                 "ad-server");
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--port", port, "The port, 0 to 65535; 0 (the default) picks a free one")
        ->type_name("N")
        ->check(portCheck());
    app.add_option("--inventory", configuration.inventory,
                   "The inventory folder (manifest.json and creatives).\nDefault: " +
                       configuration.inventory.string())
        ->type_name("DIR");
    app.add_option("--store", configuration.store,
                   "The store's catalog folder (catalog.json and icons/), served as the\n"
                   "store's lookup and search service. Default: " +
                       configuration.store.string())
        ->type_name("DIR");
    app.add_option("--video", configuration.video,
                   "The folder of video clips, served under /video/ with ranges. Default: " +
                       configuration.video.string())
        ->type_name("DIR");
    app.add_option("--hits", configuration.hits,
                   "Appends one JSON line per request to FILE. Default: none")
        ->type_name("FILE");
    std::vector<std::string> constants;
    app.add_option("--constant", constants,
                   "A setting the core page sends the engine beside its own, such as\n"
                   "zads:interstitial_ad_pool:enabled=1 (the interstitial pool on); repeatable")
        ->type_name("NAME=VALUE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(
            [](const std::string& pair) {
                return pair.find('=') == 0 || pair.find('=') == std::string::npos
                           ? std::string("expected NAME=VALUE")
                           : std::string();
            },
            "NAME=VALUE");
    app.set_version_flag("--version", std::string("ad-server ") + kVersion,
                         "Print the version and exit");
    app.footer("Its first line is \"listening on http://127.0.0.1:PORT\".\n"
               "Exit status: 0 when stopped by a signal, 1 when it cannot serve (a bad\n"
               "inventory, a port in use), 2 for a malformed option.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version end well; any other refusal is the caller's mistake, which the
        // shell sees as 2 as it does for the app's own options.
        return app.exit(error) == 0 ? 0 : 2;
    }
    for (const auto& pair : constants) {
        const auto equals = pair.find('=');
        configuration.constants[pair.substr(0, equals)] = pair.substr(equals + 1);
    }

    auto created = AdServer::create(configuration);
    if (created.hasError()) {
        std::fprintf(stderr, "ad-server: %s\n", created.error()->localizedDescription().c_str());
        return 1;
    }
    auto server = std::move(created).value();
    auto bound = server->bind(std::stoi(port));
    if (bound.hasError()) {
        std::fprintf(stderr, "ad-server: %s\n", bound.error()->localizedDescription().c_str());
        return 1;
    }

    // The signals are taken by a thread of their own (blocked everywhere else, so the
    // server's threads inherit the mask): stopping is then an ordinary call, not a handler's.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        server->stop();
    });

    std::printf("listening on %s\n", server->baseURL().c_str());
    std::fflush(stdout);
    const bool served = server->listen();
    // A server that could not serve wakes the waiting thread itself.
    if (!served) {
        kill(getpid(), SIGTERM);
    }
    stopper.join();
    return served ? 0 : 1;
}
