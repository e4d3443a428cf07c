/*
 * Exercises the shared URL session against a loopback HTTP server that is started fresh for each
 * test. Each test builds a request, resumes a data task, and lets the task environment run until
 * the loads and the delegate queue go idle, then reads what the completion handler caught.
 * Completions keeps the handler's result in state it shares with the handler. RequestCount lets a
 * test block until a server route has been reached, which orders cancellation and timeouts against
 * the server's own thread. The fixture registers its routes before starting the server and lowers
 * the body limit, so oversize bodies are cheap to produce; separate tests cover HTTPS trust and a
 * child process that runs the program's end with a load still waiting.
 */
#include "platform/foundation/NSURLSession.h"

#include "platform/base/ProcessEnd.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURLConnection.h"
#include "platform/foundation/NSURLError.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters into bytes with no terminator, so sessionBytes("hello") is five bytes and
// compares directly with a completion's data.
Bytes sessionBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// One completion as the tests read it: data is nullopt when the load failed, and response is null
// when no HTTP reply was handed over.
struct Outcome {
    std::optional<Bytes> data;
    std::shared_ptr<NSHTTPURLResponse> response;
    std::shared_ptr<NSError> error;
    bool onDelegateQueue = false;
};

// Catches the completions of one task; shared with its handler, which may outlive a
// failed test.
class Completions {
public:
    // Each call overwrites the outcome and increments calls, so tests check calls() to notice a
    // handler that ran more than once.
    NSURLSessionDataTask::CompletionHandler handler() {
        return [state = state_](std::optional<Bytes> data, std::shared_ptr<NSURLResponse> response,
                                std::shared_ptr<NSError> error) {
            // Evaluated on whatever thread runs the handler, before the lock, by comparing the
            // current dispatch queue with the shared session's delegate queue.
            bool onDelegateQueue =
                DispatchQueue::current() == NSURLSession::sharedSession()->delegateQueue();
            std::lock_guard lock(state->mutex);
            // A response that is not an NSHTTPURLResponse becomes null through
            // dynamic_pointer_cast.
            state->outcome = {std::move(data),
                              std::dynamic_pointer_cast<NSHTTPURLResponse>(response),
                              std::move(error), onDelegateQueue};
            ++state->calls;
        };
    }
    // The first completion, once the loads and the delegate queue went idle.
    Outcome wait(TaskEnvironment& environment) {
        // Runs the environment until idle before reading, so the handler has had its chance; a
        // zero count afterwards adds a non-fatal failure and returns the default Outcome.
        environment.runUntilIdle();
        std::lock_guard lock(state_->mutex);
        EXPECT_GT(state_->calls, 0) << "the load went idle without completing";
        return state_->outcome;
    }
    int calls() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls;
    }

private:
    struct State {
        std::mutex mutex;
        Outcome outcome;
        int calls = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// How many requests a route has seen; a test can wait for the next one to arrive.
class RequestCount {
public:
    void arrived() {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    // Blocks until count requests have arrived or kLongestWait passes; a timeout adds a failure
    // but still returns, so the test goes on. The predicate returns at once if the count was
    // already reached and guards against spurious wakeups.
    void waitFor(int count) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, LoopbackServer::kLongestWait,
                               [&] { return count_ >= count; })) {
            ADD_FAILURE() << "waited " << LoopbackServer::kLongestWait.count() << " s for " << count
                          << " requests; " << count_ << " came";
        }
    }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// The Completions object is local, but its state lives on in the handler, so the task can finish
// after this frame would otherwise have dropped it.
Outcome load(TaskEnvironment& environment, const std::shared_ptr<NSURLRequest>& request) {
    Completions completions;
    NSURLSession::sharedSession()
        ->dataTaskWithRequestCompletionHandler(request, completions.handler())
        ->resume();
    return completions.wait(environment);
}

// String form: builds a plain request from the URL and loads it through the overload above.
Outcome load(TaskEnvironment& environment, const std::string& url) {
    return load(environment, NSURLRequest::requestWithURL(NSURL::URLWithString(url)));
}

// Reads the failing-URL string from the error's userInfo and yields an empty string when the key
// is absent, which is what the bad-URL cases expect.
std::string failingURL(const NSError& error) {
    auto found = error.userInfo().find(NSErrorFailingURLStringKey);
    return found == error.userInfo().end() ? "" : found->second.stringValue();
}

// ASSERT_TRUE inside a void helper returns only from the helper, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop the test as well. A URL error must arrive with neither data nor
// a response.
void expectURLError(const Outcome& outcome, long code, const std::string& url) {
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), code) << outcome.error->description();
    EXPECT_EQ(failingURL(*outcome.error), url);
    EXPECT_FALSE(outcome.data.has_value());
    EXPECT_FALSE(outcome.response);
}

// The body limit while these tests run, small enough to go over it quickly.
constexpr size_t kTestMaximumBodySize = size_t{64} << 10;
// 64 × 1024 + 1 = 65537 bytes, one past the limit set in SetUp.
constexpr size_t tooLarge = kTestMaximumBodySize + 1;

class NSURLSessionTest : public testing::Test {
protected:
    // Routes are all registered before server_.start(), and then the session's static body limit
    // is set, again for each test.
    void SetUp() override {
        httplib::Server& routes = server_.server();
        routes.Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
            // Echoes X-Ask back as X-Reply and reports whether a separate X-Injected field reached
            // the server, which shows whether the CRLF in a header value split the request.
            response.set_header("X-Reply", request.get_header_value("X-Ask"));
            response.set_header("X-Injected", request.has_header("X-Injected") ? "yes" : "no");
            response.set_content("hello", "text/plain; charset=utf-8");
        });
        // A field given twice, a comma inside its first value.
        routes.Get("/repeated", [](const httplib::Request&, httplib::Response& response) {
            // Two set_header calls with one name produce two fields in the reply, and the comma
            // inside the first value checks that values are not split on commas.
            response.set_header("X-Listed", "http://t.test/a?n=1,2 http://t.test/b");
            response.set_header("X-Listed", "http://t.test/c");
            response.set_header("X-Once", "one");
            response.set_content("", "text/plain");
        });
        auto echo = [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Method", request.method);
            response.set_header("X-Content-Type", request.get_header_value("Content-Type"));
            response.set_content(request.body, "application/octet-stream");
        };
        routes.Post("/echo", echo);
        routes.Put("/echo", echo);
        routes.Get(
            R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
                // The (\d+) capture becomes the status, so /status/404 replies 404 with the body
                // "status 404".
                response.status = std::stoi(request.matches[1]);
                response.set_content("status " + std::string(request.matches[1]), "text/plain");
            });
        routes.Get(R"(/redirect/(\d+))", [](const httplib::Request& request,
                                            httplib::Response& response) {
            // Counts down: /redirect/3 goes to /redirect/2, then /1, then /0, then /hello, which
            // makes four redirects before a 200.
            int left = std::stoi(request.matches[1]);
            response.set_redirect(left == 0 ? "/hello" : "/redirect/" + std::to_string(left - 1));
        });
        // Half the promised body, then the connection ends.
        routes.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
            // Announces 10 bytes but writes 5 and returns false, which stops the provider, so the
            // connection ends with the body short.
            response.set_content_provider(10, "text/plain",
                                          [](size_t, size_t, httplib::DataSink& sink) {
                                              sink.write("half!", 5);
                                              return false;
                                          });
        });
        routes.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            // Points back at itself, so only the client's redirect limit can end the load.
            response.set_redirect("/loop");
        });
        routes.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            // Signals arrival before holding, so a test waiting on slowRequests_ knows the request
            // is inside this handler; the handler then waits in server_.hold(), and the cancel
            // test calls server_.release() to let it answer.
            slowRequests_.arrived();
            server_.hold();
            response.set_content("late", "text/plain");
        });
        // One byte over the limit, with the length announced or sent in chunks.
        routes.Get("/large/announced", [](const httplib::Request&, httplib::Response& response) {
            // Each write is capped at the 4096-byte block and at what remains of tooLarge, so
            // 65537 bytes go out: sixteen full blocks and then a single byte at offset 65536.
            response.set_content_provider(
                tooLarge, "application/octet-stream",
                [](size_t offset, size_t length, httplib::DataSink& sink) {
                    static const std::string block(1 << 12, 'x');
                    return sink.write(block.data(),
                                      std::min({length, block.size(), tooLarge - offset}));
                });
        });
        routes.Get("/large/chunked", [](const httplib::Request&, httplib::Response& response) {
            // With no length announced, blocks are written until offset reaches tooLarge, and then
            // done() ends the chunked stream; the last write is the one byte at offset 65536.
            response.set_chunked_content_provider(
                "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                    static const std::string block(1 << 12, 'x');
                    if (offset >= tooLarge) {
                        sink.done();
                        return true;
                    }
                    return sink.write(block.data(), std::min(block.size(), tooLarge - offset));
                });
        });
        // An assertion failure in SetUp skips the test body when the server cannot start.
        ASSERT_TRUE(server_.start());
        NSURLSession::setMaximumBodySize(kTestMaximumBodySize);
    }

    // The qualified name reaches the free functions, which these members would otherwise hide.
    Outcome load(const std::shared_ptr<NSURLRequest>& request) {
        return ::load(environment_, request);
    }
    Outcome load(const std::string& url) { return ::load(environment_, url); }

    TaskEnvironment environment_;
    LoopbackServer server_;
    RequestCount slowRequests_;
};

TEST_F(NSURLSessionTest, GetSendsHeaderFieldsAndReportsTheResponseOnTheDelegateQueue) {
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server_.url("/hello")));
    // The value comes first and the field name second, so this sends X-Ask: question.
    request->setValueForHTTPHeaderField("question", "X-Ask");
    // Left out rather than sent as two fields.
    request->setValueForHTTPHeaderField("1\r\nX-Injected: 1", "X-Count");
    Completions completions;
    auto task = NSURLSession::sharedSession()->dataTaskWithRequestCompletionHandler(
        request, completions.handler());
    // A new task starts suspended, and nothing is sent until resume().
    EXPECT_EQ(task->state(), NSURLSessionTaskState::Suspended);
    task->resume();
    Outcome outcome = completions.wait(environment_);

    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.data, sessionBytes("hello"));
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 200);
    EXPECT_EQ(outcome.response->URL()->absoluteString(), server_.url("/hello"));
    // Lookup ignores case: the server's X-Reply is found as x-reply.
    EXPECT_EQ(outcome.response->valueForHTTPHeaderField("x-reply"), "question");
    EXPECT_EQ(outcome.response->valueForHTTPHeaderField("X-Injected"), "no");
    // Both come from the route's Content-Type "text/plain; charset=utf-8", split into the type and
    // the charset.
    EXPECT_EQ(outcome.response->MIMEType(), "text/plain");
    EXPECT_EQ(outcome.response->textEncodingName(), "utf-8");
    EXPECT_TRUE(outcome.onDelegateQueue);
    EXPECT_EQ(task->state(), NSURLSessionTaskState::Completed);
    // Exactly one call, even though the task is still held and the environment ran until idle.
    EXPECT_EQ(completions.calls(), 1);
}

// Each value of a repeated field stays apart, in order; the joined view reads as before.
TEST_F(NSURLSessionTest, ARepeatedHeaderFieldKeepsEachValue) {
    const Outcome outcome = load(server_.url("/repeated"));
    ASSERT_TRUE(outcome.response);
    // The plural accessor keeps the two fields as two entries, so the comma inside the first one
    // does not split it.
    EXPECT_EQ(
        outcome.response->valuesForHTTPHeaderField("x-listed"),
        (std::vector<std::string>{"http://t.test/a?n=1,2 http://t.test/b", "http://t.test/c"}));
    EXPECT_EQ(outcome.response->valueForHTTPHeaderField("X-Listed"),
              "http://t.test/a?n=1,2 http://t.test/b, http://t.test/c");
    // allHeaderFields is keyed here by the lowercase name, since at("x-listed") finds the entry.
    EXPECT_EQ(outcome.response->allHeaderFields().at("x-listed"),
              "http://t.test/a?n=1,2 http://t.test/b, http://t.test/c");
    EXPECT_EQ(outcome.response->valuesForHTTPHeaderField("X-Once"),
              std::vector<std::string>{"one"});
    // An absent field gives an empty vector, not a vector holding one empty string.
    EXPECT_TRUE(outcome.response->valuesForHTTPHeaderField("X-Absent").empty());
}

TEST_F(NSURLSessionTest, SendsTheBodyWithTheMethod) {
    // Zero bytes and 0xff make sure the body travels as raw bytes rather than as a C string.
    const Bytes body = {0, 1, 2, 0xff, 'a', 0};
    for (const char* method : {"POST", "PUT"}) {
        SCOPED_TRACE(method);
        auto request =
            NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server_.url("/echo")));
        request->setHTTPMethod(method);
        request->setHTTPBody(body);
        // A caller-set Content-Type reaches the server unchanged and is echoed back as
        // X-Content-Type.
        request->setValueForHTTPHeaderField("application/x-test", "Content-Type");
        Outcome outcome = load(request);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.data, body);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->valueForHTTPHeaderField("X-Method"), method);
        EXPECT_EQ(outcome.response->valueForHTTPHeaderField("X-Content-Type"),
                  "application/x-test");
        // The echoed body is 6 bytes, so the announced length is 6.
        EXPECT_EQ(outcome.response->expectedContentLength(), static_cast<long long>(body.size()));
    }
}

TEST_F(NSURLSessionTest, ErrorStatusesAreResponsesNotErrors) {
    for (int status : {404, 500}) {
        Outcome outcome = load(server_.url("/status/" + std::to_string(status)));
        EXPECT_FALSE(outcome.error) << status;
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode(), status);
        EXPECT_EQ(outcome.data, sessionBytes("status " + std::to_string(status)));
    }
}

TEST_F(NSURLSessionTest, FollowsRedirectsUpToALimit) {
    // /redirect/3 takes four hops to /hello, and the response URL is that final one rather than
    // the one requested.
    Outcome outcome = load(server_.url("/redirect/3"));
    EXPECT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 200);
    EXPECT_EQ(outcome.response->URL()->absoluteString(), server_.url("/hello"));
    EXPECT_EQ(outcome.data, sessionBytes("hello"));

    // /loop never settles, so the load fails with too many redirects and names /loop as the
    // failing URL.
    ASSERT_NO_FATAL_FAILURE(expectURLError(load(server_.url("/loop")),
                                           NSURLErrorHTTPTooManyRedirects, server_.url("/loop")));
}

// The status had arrived: the client can tell a lost body from a server that never
// answered.
TEST_F(NSURLSessionTest, ABodyBrokenOffFailsWithItsResponse) {
    Outcome outcome = load(server_.url("/broken"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), NSURLErrorNetworkConnectionLost);
    // The five bytes that did arrive are not handed over: data is nullopt while the 200 response
    // is kept.
    EXPECT_FALSE(outcome.data.has_value());
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 200);
}

TEST_F(NSURLSessionTest, ASilentServerTimesTheRequestOut) {
    // A 0.3 s timeout with the local cache bypassed; the route holds its answer, so the timer must
    // fire.
    auto request = NSURLRequest::requestWithURLCachePolicyTimeoutInterval(
        NSURL::URLWithString(server_.url("/slow")),
        NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData, 0.3);
    Outcome outcome = load(request);
    ASSERT_NO_FATAL_FAILURE(expectURLError(outcome, NSURLErrorTimedOut, server_.url("/slow")));
    EXPECT_EQ(outcome.error->localizedDescription(), "The request timed out.");
    // The request went out before its time ran out; on a busy machine the server's thread
    // may take it up only after the client gave up.
    slowRequests_.waitFor(1);
    // Exactly one arrival, so the client did not retry after timing out.
    EXPECT_EQ(slowRequests_.count(), 1) << "the server was reached, and then said nothing";
}

TEST_F(NSURLSessionTest, AClosedPortCannotBeConnectedTo) {
    // closedPort supplies a loopback port that the test expects to refuse the connection.
    std::string url = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/";
    Outcome outcome = load(url);
    ASSERT_NO_FATAL_FAILURE(expectURLError(outcome, NSURLErrorCannotConnectToHost, url));
    EXPECT_EQ(outcome.error->localizedDescription(), "Could not connect to the server.");
}

TEST_F(NSURLSessionTest, RequestsThatCannotStartFailAtOnce) {
    struct Case {
        std::shared_ptr<NSURLRequest> request;
        long code;
        std::string failingURL;
    };
    // A null request and an unparsable host fail as bad URLs with no failing URL; ftp and mailto
    // are unsupported schemes; a non-loopback host cannot be found.
    const Case cases[] = {
        {nullptr, NSURLErrorBadURL, ""},
        {NSURLRequest::requestWithURL(NSURL::URLWithString("http://bad host/")), NSURLErrorBadURL,
         ""},
        {NSURLRequest::requestWithURL(NSURL::URLWithString("ftp://127.0.0.1:1/file")),
         NSURLErrorUnsupportedURL, "ftp://127.0.0.1:1/file"},
        {NSURLRequest::requestWithURL(NSURL::URLWithString("mailto:someone@example.com")),
         NSURLErrorUnsupportedURL, "mailto:someone@example.com"},
        // Tests reach this machine only: any other host is refused before it is resolved
        // or connected to (the address is one reserved for documentation).
        {NSURLRequest::requestWithURLCachePolicyTimeoutInterval(
             NSURL::URLWithString("http://192.0.2.1:9/"),
             NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData, 1),
         NSURLErrorCannotFindHost, "http://192.0.2.1:9/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request ? NSDescription(c.request) : "null request");
        Outcome outcome = load(c.request);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), c.code) << outcome.error->description();
        EXPECT_EQ(failingURL(*outcome.error), c.failingURL);
        // Even these immediate failures complete on the delegate queue.
        EXPECT_TRUE(outcome.onDelegateQueue);
    }
}

TEST_F(NSURLSessionTest, ACancelledLoadCompletesOnceAsCancelled) {
    Completions completions;
    auto task = NSURLSession::sharedSession()->dataTaskWithURLCompletionHandler(
        NSURL::URLWithString(server_.url("/slow")), completions.handler());
    task->resume();
    // Cancel only once the server is answering, so the load is really under way.
    slowRequests_.waitFor(1);
    task->cancel();
    // The second cancel must not bring a second completion; calls() is checked once the late
    // answer has come.
    task->cancel();
    const Outcome outcome = completions.wait(environment_);
    ASSERT_NO_FATAL_FAILURE(expectURLError(outcome, NSURLErrorCancelled, server_.url("/slow")));
    // The cancellation error's description is the plain word "cancelled".
    EXPECT_EQ(outcome.error->localizedDescription(), "cancelled");
    EXPECT_EQ(task->state(), NSURLSessionTaskState::Completed);

    // The server's late answer changes nothing.
    server_.release();
    // With the held handler released, running until idle gives the late reply every chance to
    // reach the completion.
    environment_.runUntilIdle();
    EXPECT_EQ(completions.calls(), 1);
}

TEST_F(NSURLSessionTest, ATaskCancelledBeforeResumingNeverLoads) {
    Completions completions;
    auto task = NSURLSession::sharedSession()->dataTaskWithURLCompletionHandler(
        NSURL::URLWithString(server_.url("/slow")), completions.handler());
    // Cancelling a task that was never resumed completes it with a cancellation error.
    task->cancel();
    ASSERT_NO_FATAL_FAILURE(
        expectURLError(completions.wait(environment_), NSURLErrorCancelled, server_.url("/slow")));
    // Resuming a completed task leaves it Completed and sends nothing, which the zero count at the
    // end confirms.
    task->resume();
    EXPECT_EQ(task->state(), NSURLSessionTaskState::Completed);
    environment_.runUntilIdle();
    EXPECT_EQ(completions.calls(), 1);
    EXPECT_EQ(slowRequests_.count(), 0);
}

TEST_F(NSURLSessionTest, BodiesOverTheLimitFail) {
    // Both routes send 65537 bytes, one with Content-Length and one chunked, and each must fail
    // with the data-length error.
    for (const char* path : {"/large/announced", "/large/chunked"}) {
        SCOPED_TRACE(path);
        Outcome outcome = load(server_.url(path));
        ASSERT_NO_FATAL_FAILURE(
            expectURLError(outcome, NSURLErrorDataLengthExceedsMaximum, server_.url(path)));
        EXPECT_EQ(outcome.error->localizedDescription(), "resource exceeds maximum size");
    }
}

// Clears the trusted test certificate however the test ends.
class TrustedTestCertificate {
public:
    // The constructor adds the loopback certificate file to the session's trust; the destructor
    // resets the setting, and the final load in the test shows that trust is gone again.
    TrustedTestCertificate() {
        NSURLSession::setAdditionalTrustedCertificatesFile(
            LoopbackServer::fixture("loopback-cert.pem"));
    }
    ~TrustedTestCertificate() { NSURLSession::setAdditionalTrustedCertificatesFile(""); }
};

TEST(NSURLSessionHTTPSTest, TheServerCertificateMustBeTrustedAndNameTheHost) {
    TaskEnvironment environment;
    // Shadows the file's load so calls read like the fixture's, bound to this test's own
    // environment since there is no fixture.
    auto load = [&environment](const std::string& url) { return ::load(environment, url); };
    LoopbackServer server(LoopbackServer::Scheme::HTTPS);
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secret", "text/plain");
    });
    ASSERT_TRUE(server.start());

    Outcome untrusted = load(server.url("/hello"));
    ASSERT_NO_FATAL_FAILURE(
        expectURLError(untrusted, NSURLErrorServerCertificateUntrusted, server.url("/hello")));
    // The untrusted error's description names the host between curly quotes.
    EXPECT_NE(untrusted.error->localizedDescription().find("\u201c127.0.0.1\u201d"),
              std::string::npos);
    {
        TrustedTestCertificate trusted;
        Outcome outcome = load(server.url("/hello"));
        EXPECT_FALSE(outcome.error) << NSDescription(outcome.error);
        EXPECT_EQ(outcome.data, sessionBytes("secret"));
        // The certificate names 127.0.0.1 only.
        EXPECT_NO_FATAL_FAILURE(expectURLError(load(server.url("/hello", "localhost")),
                                               NSURLErrorServerCertificateUntrusted,
                                               server.url("/hello", "localhost")));
    }
    EXPECT_NO_FATAL_FAILURE(expectURLError(
        load(server.url("/hello")), NSURLErrorServerCertificateUntrusted, server.url("/hello")));
}

// A load still waiting for its answer when the program ends, in a child of its own: through
// the session or the connections' loader, its completion holding a witness that says when it
// is let go. The end's stages run, then the child says so and exits.
void endWithALoadWaiting(const std::vector<std::string>& arguments, int writeFd) {
    // A server that takes the connection and never answers: it never accepts.
    const int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A zero port with the loopback address lets bind pick a free port, and getsockname then
    // writes it back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A failure at any of the four steps exits the child with 5, which the parent sees as a
    // nonzero exit.
    if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listening, 1) != 0 ||
        getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        _exit(5);
    }
    // Each line goes to the parent through writeFd, and a short or failed write exits the child
    // with 6.
    const auto say = [writeFd](const std::string& line) {
        if (write(writeFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            _exit(6);
        }
    };
    // The destructor runs when the last owner lets go, writing a line that the parent can order
    // against "end ran".
    struct Witness {
        std::function<void(const std::string&)> say;
        ~Witness() { say("completion let go\n"); }
    };
    auto witness = std::make_shared<Witness>();
    witness->say = say;
    const auto request = NSURLRequest::requestWithURL(NSURL::URLWithString(
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/never"));
    // at(0) requires an argument; "session" uses the shared session, and anything else uses
    // NSURLConnection with a global queue.
    if (arguments.at(0) == "session") {
        NSURLSession::sharedSession()
            ->dataTaskWithRequestCompletionHandler(request, [witness](auto, auto, auto) {})
            ->resume();
    } else {
        NSURLConnection::sendAsynchronousRequestQueueCompletionHandler(
            request, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
            [witness](auto, auto, auto) {});
    }
    // Dropping the local reference leaves the completion handler as the only owner, so the witness
    // line is written exactly when the loader releases that handler.
    witness.reset();
    // The test expects the witness line to be written while this call runs, before "end ran".
    ProcessEnd::shared().run();
    say("end ran\n");
}
// Registers the function under a name, so ChildProcess::run can start it in a child process.
const ChildProcess::Registration kEndWithALoadWaiting("end-with-a-load-waiting",
                                                      &endWithALoadWaiting);

// The end stops the loaders' threads: a load waiting for its answer ends, and what its
// completion holds is let go, before the end's stages are over, not on the loader's thread
// while the static objects are destroyed.
TEST(URLLoaderEndTest, TheEndLetsGoOfTheLoadsStillWaiting) {
    for (const char* road : {"session", "connection"}) {
        SCOPED_TRACE(road);
        // Runs the registered function in a child, passing the route name as its only argument.
        const auto result = ChildProcess::run("end-with-a-load-waiting", {road});
        ASSERT_TRUE(result.ended);
        // Exit status 0 rules out a signal, a crash and the child's own exits 5 and 6.
        ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
        // The exact text checks both lines and their order: the completion was let go before the
        // end's stages were over.
        EXPECT_EQ(result.written, "completion let go\nend ran\n");
    }
}

} // namespace
