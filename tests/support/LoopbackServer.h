// A cpp-httplib server on 127.0.0.1 and a free port for one test: register routes on
// server(), then start(). HTTPS serves the loopback test certificate of
// tests/platform/foundation/fixtures/ (CN and subjectAltName IP:127.0.0.1, self-signed,
// valid for 100 years), made with
//   openssl req -x509 -newkey rsa:2048 -nodes -keyout loopback-key.pem
//     -out loopback-cert.pem -days 36525 -subj "/CN=127.0.0.1"
//     -addext "subjectAltName=IP:127.0.0.1"
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer {
public:
    enum class Scheme { HTTP, HTTPS };

    explicit LoopbackServer(Scheme scheme = Scheme::HTTP) : scheme_(scheme) {
        if (scheme == Scheme::HTTPS) {
            server_ = std::make_unique<httplib::SSLServer>(fixture("loopback-cert.pem").c_str(),
                                                           fixture("loopback-key.pem").c_str());
            // The handshake waits on the client's certificate checks, which under the
            // sanitizers on a loaded machine can outlast the library's five seconds; the
            // server would then drop the connection and the client report it lost.
            server_->set_read_timeout(kLongestWait);
        } else {
            server_ = std::make_unique<httplib::Server>();
        }
        // One request per connection: a connection kept alive for the client's reuse would
        // hold stop() up for the keep-alive timeout.
        server_->set_keep_alive_max_count(1);
    }
    // Lets held handlers answer, then stops serving.
    ~LoopbackServer() {
        release();
        stopServing();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *server_; }

    // The longest a test waits on a loopback server (its start, a request it expects, a
    // handler held for it): what has not come by then has failed.
    static constexpr std::chrono::seconds kLongestWait{60};

    // Binds a free port and serves on a thread; false when no port could be had. Returns
    // once the server runs, since a stop() before that would be lost.
    bool start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            return false;
        }
        // What the thread touches is its own: it may outlive this object (stopServing).
        thread_ = std::thread([server = server_.get(), ended = listenEnded_] {
            server->listen_after_bind();
            *ended = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        while (!server_->is_running()) {
            if (*listenEnded_ || std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "the loopback server did not start within " << kLongestWait.count()
                              << " s";
                stopServing();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return std::string(scheme_ == Scheme::HTTPS ? "https" : "http") + "://" + host + ":" +
               std::to_string(port_) + path;
    }

    // For handlers that must not answer yet: waits until release(), which the server's
    // end calls at the latest; one held longer than kLongestWait fails the test and answers.
    void hold() {
        if (!holdFor(kLongestWait)) {
            ADD_FAILURE() << "a loopback handler was held for " << kLongestWait.count()
                          << " s without release()";
        }
    }
    // For handlers that go on until release(): waits at most `timeout` for it; whether it
    // came.
    bool holdFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return releasedChanged_.wait_for(lock, timeout, [this] { return released_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        releasedChanged_.notify_all();
    }

    // A port of 127.0.0.1 that nobody listens on: bound once, then let go.
    static int closedPort() {
        int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = -1;
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(socket);
        return port;
    }

    static std::string fixture(const std::string& name) {
        return (std::filesystem::path(MP_TEST_SOURCE_DIR) / "platform" / "foundation" / "fixtures" /
                name)
            .string();
    }

private:
    // Ends the serving thread. A stop() before the server runs is lost (the server would
    // then listen for ever), so it is told again until the thread ends; one that has not
    // ended within kLongestWait fails the test and is left running, its server kept for it
    // for the rest of the process, rather than the test hanging on it.
    void stopServing() {
        if (!thread_.joinable()) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        while (!*listenEnded_) {
            server_->stop();
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "the loopback server did not stop within " << kLongestWait.count()
                              << " s";
                thread_.detach();
                static_cast<void>(server_.release());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
    }
    Scheme scheme_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> listenEnded_ = std::make_shared<std::atomic<bool>>(false);
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
};
