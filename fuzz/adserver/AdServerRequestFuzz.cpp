// Fuzzes our ad server with whole requests as a client sends them, over a loopback
// connection to the server serving its real site, inventory and store: the request line,
// the query and headers, and the bodies its endpoints read (a bad-ad report's JSON, a
// token request's form). An input is the request's bytes; the connection's sending side is
// closed after them, so a request cut short ends at once.
#include "adserver/AdServerThread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<AdServerThread>& server() {
    static std::unique_ptr<AdServerThread> instance;
    return instance;
}

int port = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = MP_FUZZ_ADSERVER_DIR;
    auto started = AdServerThread::start({.site = folder + "/site",
                                          .inventory = folder + "/inventory",
                                          .hits = {},
                                          .store = folder + "/store"});
    if (started.hasError()) {
        std::fprintf(stderr, "the ad server does not start: %s\n",
                     started.error()->localizedDescription().c_str());
        std::abort();
    }
    server() = std::move(started).value();
    const std::string base = server()->baseURL();
    port = std::stoi(base.substr(base.rfind(':') + 1));
    return 0;
}

namespace {

// A connection to the server; a connect that a signal interrupts (the fuzzer's own timer)
// is made again on a new socket.
int connected() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    while (true) {
        const int connection = socket(AF_INET, SOCK_STREAM, 0);
        if (connection < 0) {
            std::perror("socket");
            std::abort();
        }
        if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            return connection;
        }
        const int error = errno;
        close(connection);
        if (error != EINTR) {
            std::perror("connect");
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int connection = connected();
    // The server may answer and close before it has read everything: what it left unread
    // is simply not sent.
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = send(connection, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    shutdown(connection, SHUT_WR);
    char answer[4096];
    while (true) {
        const ssize_t n = recv(connection, answer, sizeof answer, 0);
        if (n == 0 || (n < 0 && errno != EINTR)) {
            break;
        }
    }
    close(connection);
    return 0;
}
