// Our ad server on a free loopback port for one test, on the bundled pages and inventory
// (or another inventory folder), recording its hits in a file of its own.
#pragma once

#include "adserver/AdServerThread.h"
#include "tests/support/TempFolder.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <vector>

class RunningAdServer {
public:
    static std::filesystem::path bundled(const char* folder) {
        return std::filesystem::path(MP_ADSERVER_DIR) / folder;
    }

    // With a store folder, the server also answers the store's lookups from it.
    // With a video folder, its clips are served under /video/. Constants: settings the core
    // page sends beside its own.
    explicit RunningAdServer(std::filesystem::path inventory = bundled("inventory"),
                             std::filesystem::path store = {},
                             std::filesystem::path video = bundled("video"),
                             std::map<std::string, std::string> constants = {}) {
        auto started =
            AdServerThread::start({bundled("site"), inventory, folder_.file("hits.jsonl"),
                                   "127.0.0.1", store, video, std::move(constants)});
        if (started.hasError()) {
            error_ = started.error()->localizedDescription();
            return;
        }
        server_ = std::move(started).value();
    }
    RunningAdServer(const RunningAdServer&) = delete;
    RunningAdServer& operator=(const RunningAdServer&) = delete;

    // Empty when the server runs; else why it does not.
    const std::string& error() const { return error_; }
    std::string baseURL() const { return server_->baseURL(); }
    // A client that follows no redirect, so tests see each hop.
    httplib::Client client() const {
        httplib::Client client(baseURL());
        client.set_keep_alive(false);
        return client;
    }

    // The hits file's whole lines, each decoded. The server may be writing a line as the
    // file is read: an unfinished last line is left for the next read.
    std::vector<nlohmann::json> hits() const {
        std::vector<nlohmann::json> lines;
        std::string written = TempFolder::read(folder_.file("hits.jsonl"));
        written.resize(written.rfind('\n') == std::string::npos ? 0 : written.rfind('\n') + 1);
        std::istringstream file(written);
        for (std::string line; std::getline(file, line);) {
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        }
        return lines;
    }
    // Whether the server has had a request of the path with that query parameter's value.
    bool hadRequest(const std::string& path, const std::string& name,
                    const std::string& value) const {
        for (const auto& hit : hits()) {
            if (hit.value("path", "") == path &&
                hit.value("query", nlohmann::json::object()).value(name, "") == value) {
                return true;
            }
        }
        return false;
    }

private:
    TempFolder folder_;
    std::string error_;
    std::unique_ptr<AdServerThread> server_;
};
