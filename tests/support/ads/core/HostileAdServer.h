// A loopback ad server whose answers a well-behaved one never gives: "/silent" says
// nothing, "/trickle" sends its status and headers and then a byte every few milliseconds,
// both for as long as the test runs; "/largest" is an answer of exactly the largest size
// the fetcher reads, "/large/announced" announces one byte more and then holds its body
// back, "/large/chunked" streams in chunks far beyond it.
#pragma once

#include "ads/core/ZADAdFetcher.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

class HostileAdServer {
public:
    // What "/large/chunked" would send in all: more than a client that stops at the
    // largest size has room for in the connection's buffers.
    static constexpr size_t kChunkedSize = 32 * ZADAdFetcher::kMaximumAdBodySize;
    // Not a type the server compresses: what it sends is what the client reads, byte for
    // byte (the fetcher takes any type for an ad's HTML).
    static constexpr const char* kType = "application/octet-stream";

    HostileAdServer() {
        routes().Get("/silent",
                     [this](const httplib::Request&, httplib::Response&) { server_.hold(); });
        routes().Get("/trickle", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(kType, [this](size_t, httplib::DataSink& sink) {
                if (!sink.write(" ", 1)) {
                    note([this] { trickleStoppedByClient_ = true; });
                    return false;
                }
                note([this] { ++trickled_; });
                return !server_.holdFor(std::chrono::milliseconds(5));
            });
        });
        routes().Get("/largest", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(ZADAdFetcher::kMaximumAdBodySize, 'x'), kType);
        });
        routes().Get("/large/announced",
                     [this](const httplib::Request&, httplib::Response& response) {
                         response.set_content_provider(
                             ZADAdFetcher::kMaximumAdBodySize + 1, kType,
                             [this](size_t, size_t length, httplib::DataSink& sink) {
                                 server_.hold(); // the body never comes while the test runs
                                 const std::string rest(length, 'x');
                                 return sink.write(rest.data(), rest.size());
                             });
                     });
        routes().Get("/large/chunked",
                     [this](const httplib::Request&, httplib::Response& response) {
                         response.set_chunked_content_provider(
                             kType, [this](size_t offset, httplib::DataSink& sink) {
                                 static const std::string block(size_t{64} << 10, 'x');
                                 if (offset >= kChunkedSize) {
                                     note([this] { chunkedSentWhole_ = true; });
                                     sink.done();
                                     return true;
                                 }
                                 if (!sink.write(block.data(), block.size())) {
                                     note([this] { chunkedStoppedByClient_ = true; });
                                     return false;
                                 }
                                 return true;
                             });
                     });
        EXPECT_TRUE(server_.start());
    }

    std::string url(const std::string& path) const { return server_.url(path); }

    // Waits until the trickle has sent that many bytes.
    void waitForTrickled(int bytes) {
        std::unique_lock lock(mutex_);
        waitUntil(lock, "the trickle to send " + std::to_string(bytes) + " bytes",
                  [&] { return trickled_ >= bytes; });
    }
    // Waits until the trickle stops because its client went away.
    void waitForTrickleStoppedByClient() {
        std::unique_lock lock(mutex_);
        waitUntil(lock, "the trickle's client to go away", [&] { return trickleStoppedByClient_; });
    }
    // Waits until the chunked answer ends; whether it was sent whole.
    bool waitForChunkedEndSentWhole() {
        std::unique_lock lock(mutex_);
        waitUntil(lock, "the chunked answer to end",
                  [&] { return chunkedSentWhole_ || chunkedStoppedByClient_; });
        return chunkedSentWhole_;
    }

private:
    httplib::Server& routes() { return server_.server(); }
    // Every wait is bounded: what has not happened by then fails the test.
    template <class Condition>
    void waitUntil(std::unique_lock<std::mutex>& lock, const std::string& what,
                   Condition condition) {
        if (!changed_.wait_for(lock, LoopbackServer::kLongestWait, condition)) {
            ADD_FAILURE() << "waited " << LoopbackServer::kLongestWait.count() << " s for " << what;
        }
    }
    template <class Change> void note(Change change) {
        std::lock_guard lock(mutex_);
        change();
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int trickled_ = 0;
    bool trickleStoppedByClient_ = false;
    bool chunkedSentWhole_ = false;
    bool chunkedStoppedByClient_ = false;
    // Last: stopped (its handlers let go) before what they note into goes.
    LoopbackServer server_;
};
