/*
 * Tests NSURLConnection against a LoopbackServer. The fixture routes give a plain page, a 404,
 * relative redirect chains, a 303 after a POST, bodies held back until the test releases them, and
 * an echo of the Authorization and Cookie headers. Synchronous loads run off the main thread
 * through std::async, or on it to see the warning logged. Asynchronous and delegate loads run
 * inside a TaskEnvironment and are driven by runUntilIdle, or by running the main run loop until a
 * delegate stops it. RecordingDataDelegate turns each callback into one line of text, so a test
 * compares a load's whole sequence at once.
 */
#include "platform/foundation/NSURLConnection.h"

#include "platform/base/NSRunLoop.h"
#include "platform/base/NSThread.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSMutableURLRequest.h"
#include "platform/foundation/NSURLError.h"
#include "platform/foundation/URLLoader.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A synchronous load's results gathered into one value, so std::async can hand them back from
// another thread.
struct SynchronousOutcome {
    std::optional<Bytes> data;
    std::shared_ptr<NSURLResponse> response;
    std::shared_ptr<NSError> error;
};

// data stays empty when the load fails; response and error are filled through the pointers.
SynchronousOutcome loadSynchronously(const std::string& url) {
    SynchronousOutcome outcome;
    outcome.data = NSURLConnection::sendSynchronousRequestReturningResponseError(
        NSURLRequest::requestWithURL(NSURL::URLWithString(url)), &outcome.response, &outcome.error);
    return outcome;
}

// Catches the log lines written while it lives.
class LogLines {
public:
    LogLines() {
        // The sink runs on whichever thread logs, so lines_ is guarded by mutex_.
        NSLogSetSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    // Resetting sends later lines back to standard error, so the sink does not outlive the object
    // it writes into.
    ~LogLines() { NSLogSetSink(nullptr); }
    // A copy is returned, so the caller reads it without holding the lock.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class NSURLConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        server_.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello", "text/plain");
        });
        server_.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        // /hop/N redirects to /hop/N-1 (relatively), /hop/0 to /hello.
        server_.server().Get(R"(/hop/(\d+))",
                             [](const httplib::Request& request, httplib::Response& response) {
                                 // matches[1] holds the digits captured by the pattern.
                                 const int n = std::stoi(request.matches[1]);
                                 // The redirect to a bare number is relative: from /hop/3 it names
                                 // 2, which resolves to /hop/2. /hop/0 goes to an absolute path.
                                 response.set_redirect(n == 0 ? "/hello" : std::to_string(n - 1));
                             });
        // Tells which credentials reached it.
        server_.server().Get("/credentials",
                             [](const httplib::Request& request, httplib::Response& response) {
                                 // A missing header reads as empty, so a request carrying neither
                                 // gets back just "|".
                                 response.set_content(request.get_header_value("Authorization") +
                                                          "|" + request.get_header_value("Cookie"),
                                                      "text/plain");
                             });
        // Sets a cookie on its way to /credentials.
        server_.server().Get("/cookie-then-credentials",
                             [](const httplib::Request&, httplib::Response& response) {
                                 response.set_header("Set-Cookie", "visit=7; Path=/");
                                 response.set_redirect("/credentials");
                             });
        server_.server().Get("/to-credentials",
                             [](const httplib::Request&, httplib::Response& response) {
                                 response.set_redirect("/credentials");
                             });
        // The headers at once, the body only once the test lets it go.
        server_.server().Get(
            "/held-body", [this](const httplib::Request&, httplib::Response& response) {
                // The length of 4 is declared up front, so the headers go out at once. The
                // provider then waits in hold() until the test calls release(), and only after
                // that writes the body.
                response.set_content_provider(4, "text/plain",
                                              [this](size_t, size_t, httplib::DataSink& sink) {
                                                  server_.hold();
                                                  return sink.write("late", 4);
                                              });
            });
        // 64 KB of "a" (a piece a connection tells at once), then "second" once the test
        // lets it go.
        server_.server().Get("/two-parts", [this](const httplib::Request&,
                                                  httplib::Response& response) {
            // The declared length is the first part plus the 6 bytes of second.
            response.set_content_provider(kFirstPart + 6, "text/plain",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The provider is given the offset reached so far.
                                              // At 0 it writes the first part. Short of kFirstPart
                                              // it returns false and ends the response. At
                                              // kFirstPart it waits for release before sending
                                              // second.
                                              if (offset == 0) {
                                                  const std::string first(kFirstPart, 'a');
                                                  return sink.write(first.data(), first.size());
                                              }
                                              if (offset < kFirstPart) {
                                                  return false;
                                              }
                                              server_.hold();
                                              return sink.write("second", 6);
                                          });
        });
        server_.server().Post("/form", [](const httplib::Request&, httplib::Response& response) {
            // A 303 tells the client to go on with a GET, which the delegate test checks.
            response.set_redirect("/hello", 303);
        });
        // ASSERT in SetUp stops the test before any load runs against a server that did not start.
        ASSERT_TRUE(server_.start());
    }

    static constexpr size_t kFirstPart = 64 * 1024;
    LoopbackServer server_;
};

TEST_F(NSURLConnectionTest, SynchronousLoadsBlockTheCallerUntilTheyEnd) {
    LogLines log;
    // Off the main thread, as production code must call it.
    SynchronousOutcome outcome = std::async(std::launch::async, [&] {
                                     return loadSynchronously(server_.url("/missing"));
                                 }).get();
    // A 404 is an answer, not an error: its body and status come back with no NSError.
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.data, bytes("no such page"));
    auto response = std::dynamic_pointer_cast<NSHTTPURLResponse>(outcome.response);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 404);

    // The load to closedPort() must fail with no data, no response and
    // NSURLErrorCannotConnectToHost.
    std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/";
    outcome = std::async(std::launch::async, [&] { return loadSynchronously(refused); }).get();
    EXPECT_FALSE(outcome.data.has_value());
    EXPECT_FALSE(outcome.response);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), NSURLErrorCannotConnectToHost);
    // Both loads ran off the main thread, so neither may log.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(NSURLConnectionTest, ASynchronousLoadOnTheMainThreadIsLoggedButStillLoads) {
    TaskEnvironment environment;
    LogLines log;
    SynchronousOutcome outcome = loadSynchronously(server_.url("/hello"));
    EXPECT_EQ(outcome.data, bytes("hello"));
    // Exactly one line, naming the main thread and the URL, while the page still loads.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("main thread"), std::string::npos);
    EXPECT_NE(log.lines()[0].find(server_.url("/hello")), std::string::npos);
}

TEST_F(NSURLConnectionTest, AsynchronousLoadsCallTheHandlerOnTheGivenQueue) {
    TaskEnvironment environment;
    int calls = 0;
    bool onMainThread = false;
    std::optional<Bytes> data;
    NSURLConnection::sendAsynchronousRequestQueueCompletionHandler(
        NSURLRequest::requestWithURL(NSURL::URLWithString(server_.url("/hello"))),
        dispatch_get_main_queue(),
        [&](std::shared_ptr<NSURLResponse>, std::optional<Bytes> loaded, std::shared_ptr<NSError>) {
            ++calls;
            onMainThread = NSThread::isMainThread();
            data = std::move(loaded);
        });
    // runUntilIdle runs the queued work, including the handler posted to the main queue; the
    // handler must be called exactly once.
    environment.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(data, bytes("hello"));
}

// Keeps what a delegate-driven connection told, in order.
class RecordingDataDelegate : public NSURLConnectionDataDelegate {
public:
    std::shared_ptr<NSURLRequest> connectionWillSendRequestRedirectResponse(
        NSURLConnection& connection, std::shared_ptr<NSURLRequest> request,
        const std::shared_ptr<NSURLResponse>& redirect) override {
        // redirect is null for the first request and set for each redirect that follows, which is
        // what starts a line with send or redirect.
        events.push_back((redirect ? "redirect " : "send ") + request->HTTPMethod() + " " +
                         request->URL()->path());
        if (redirect && cancelOnRedirect) {
            connection.cancel();
        }
        // Returning nullptr refuses the redirect, and the redirect's own response becomes the
        // final answer, as the 302 case shows.
        return redirect && refuseRedirects ? nullptr : request;
    }
    void connectionDidReceiveResponse(NSURLConnection& connection,
                                      const std::shared_ptr<NSURLResponse>& response) override {
        auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
        // A response that is not HTTP records status 0.
        events.push_back("response " + std::to_string(http ? http->statusCode() : 0));
        if (onResponse) {
            onResponse(connection);
        }
    }
    void connectionDidReceiveData(NSURLConnection&, const Bytes& data) override {
        events.push_back("data " + std::string(data.begin(), data.end()));
        if (onData) {
            onData();
        }
    }
    void connectionDidFinishLoading(NSURLConnection&) override {
        events.push_back("finish");
        // onEnd runs on both finish and failure, so a loop waiting for either can stop.
        if (onEnd) {
            onEnd();
        }
    }
    void connectionDidFailWithError(NSURLConnection&,
                                    const std::shared_ptr<NSError>& error) override {
        events.push_back("fail " + std::to_string(error->code()));
        if (onEnd) {
            onEnd();
        }
    }

    bool refuseRedirects = false;
    bool cancelOnRedirect = false;
    // These hooks let a test act during a load: cancel on the response, release the server on
    // data, or stop the run loop at the end.
    std::function<void(NSURLConnection&)> onResponse;
    std::function<void()> onData;
    std::function<void()> onEnd;
    std::vector<std::string> events;
};

TEST_F(NSURLConnectionTest, ADelegateIsOfferedEachRedirectThenHearsTheAnswer) {
    TaskEnvironment environment;
    const auto run = [&](std::shared_ptr<NSURLRequest> request,
                         std::shared_ptr<RecordingDataDelegate> delegate) {
        auto connection =
            NSURLConnection::initWithRequestDelegateStartImmediately(request, delegate, true);
        environment.runUntilIdle();
        return delegate->events;
    };
    const auto get = [&](const std::string& path) {
        return NSURLRequest::requestWithURL(NSURL::URLWithString(server_.url(path)));
    };
    using Events = std::vector<std::string>;
    // /hop/1 redirects to /hop/0, and /hop/0 redirects to /hello: two redirect offers come before
    // the response.
    EXPECT_EQ(run(get("/hop/1"), std::make_shared<RecordingDataDelegate>()),
              (Events{"send GET /hop/1", "redirect GET /hop/0", "redirect GET /hello",
                      "response 200", "data hello", "finish"}));
    // Not followed, the redirect's own answer ends the load.
    auto refusing = std::make_shared<RecordingDataDelegate>();
    refusing->refuseRedirects = true;
    EXPECT_EQ(run(get("/hop/0"), refusing),
              (Events{"send GET /hop/0", "redirect GET /hello", "response 302", "finish"}));
    // A 303 continues a POST as a GET.
    auto post = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server_.url("/form")));
    post->setHTTPMethod("POST");
    post->setHTTPBody(bytes("a=1"));
    // The redirect line shows GET, not POST, after the 303.
    EXPECT_EQ(
        run(post, std::make_shared<RecordingDataDelegate>()),
        (Events{"send POST /form", "redirect GET /hello", "response 200", "data hello", "finish"}));
    // Too long a chain fails; a cancelled load is silent; errors of the network are told.
    EXPECT_EQ(run(get("/hop/20"), std::make_shared<RecordingDataDelegate>()).back(),
              "fail " + std::to_string(NSURLErrorHTTPTooManyRedirects));
    auto cancelling = std::make_shared<RecordingDataDelegate>();
    cancelling->cancelOnRedirect = true;
    // After cancel in the first redirect callback nothing more is told, not even a failure.
    EXPECT_EQ(run(get("/hop/3"), cancelling), (Events{"send GET /hop/3", "redirect GET /hop/2"}));
    EXPECT_EQ(run(NSURLRequest::requestWithURL(NSURL::URLWithString(
                      "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/")),
                  std::make_shared<RecordingDataDelegate>())
                  .back(),
              "fail " + std::to_string(NSURLErrorCannotConnectToHost));
    // A request without a URL gives no connection at all.
    EXPECT_FALSE(NSURLConnection::initWithRequestDelegateStartImmediately(
        NSURLRequest::requestWithURL(nullptr), std::make_shared<RecordingDataDelegate>(), true));
}

TEST_F(NSURLConnectionTest, TheResponseIsToldBeforeItsBodyArrives) {
    TaskEnvironment environment;
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    // The main loop runs until the delegate stops it: waiting for the load to go idle would
    // wait for the body the test holds back.
    const auto run = [&](std::function<void(NSURLConnection&)> onResponse) {
        auto request =
            NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server_.url("/held-body")));
        request->setTimeoutInterval(5); // a body never let go fails rather than hangs
        auto delegate = std::make_shared<RecordingDataDelegate>();
        delegate->onResponse = std::move(onResponse);
        // Whether the load finishes or fails, the main loop is stopped, so loop.run() returns.
        delegate->onEnd = [&loop] { loop.stop(); };
        auto connection =
            NSURLConnection::initWithRequestDelegateStartImmediately(request, delegate, true);
        loop.run();
        // Work left over from the load is drained before the next case starts.
        environment.runUntilIdle();
        return delegate->events;
    };
    using Events = std::vector<std::string>;
    // Cancelled on its response, the load ends without the body ever being sent.
    EXPECT_EQ(run([&loop](NSURLConnection& connection) {
                  connection.cancel();
                  // The loop is stopped here as well, because a cancelled load calls neither
                  // finish nor fail, so onEnd would never run.
                  loop.stop();
              }),
              (Events{"send GET /held-body", "response 200"}));
    // Releasing the server from the response callback lets the body go, so data and finish follow.
    EXPECT_EQ(run([this](NSURLConnection&) { server_.release(); }),
              (Events{"send GET /held-body", "response 200", "data late", "finish"}));
}

TEST_F(NSURLConnectionTest, TheBodyIsToldInPiecesAsItArrivesOnTheDelegateQueue) {
    TaskEnvironment environment;
    auto request =
        NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server_.url("/two-parts")));
    request->setTimeoutInterval(5); // a part never let go fails rather than hangs
    auto delegate = std::make_shared<RecordingDataDelegate>();
    // Atomic, since the delegate queue may run callbacks on another thread.
    std::atomic<int> toldOnMainThread = 0;
    // The second part is sent only once the first was told: two pieces for certain.
    delegate->onResponse = [&](NSURLConnection&) { toldOnMainThread += NSThread::isMainThread(); };
    delegate->onData = [&] {
        toldOnMainThread += NSThread::isMainThread();
        server_.release();
    };
    // Not started at once, so the delegate queue is set before any callback can be scheduled.
    auto connection =
        NSURLConnection::initWithRequestDelegateStartImmediately(request, delegate, false);
    connection->setDelegateQueue(dispatch_queue_create("test.delegate", DISPATCH_QUEUE_SERIAL));
    connection->start();
    environment.runUntilIdle();
    // The first 64 KB come as one piece and second as another, since the server sends second only
    // after onData has released it.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"send GET /two-parts", "response 200",
                                                          "data " + std::string(kFirstPart, 'a'),
                                                          "data second", "finish"}));
    // Zero: none of the response and data callbacks ran on the main thread.
    EXPECT_EQ(toldOnMainThread, 0);
}

TEST_F(NSURLConnectionTest, CredentialsFollowARedirectOnlyWhereTheyWereMeantToGo) {
    LoopbackServer other;
    // A second server on its own port redirects to the first, so the redirect crosses origins
    // though the host is the same.
    other.server().Get("/away", [this](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server_.url("/credentials"));
    });
    ASSERT_TRUE(other.start());
    TaskEnvironment environment;
    const auto bodyFor = [&](const std::string& url) {
        auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(url));
        // setValueForHTTPHeaderField takes the value first, then the header name.
        request->setValueForHTTPHeaderField("Bearer secret", "Authorization");
        request->setValueForHTTPHeaderField("session=1", "Cookie");
        auto delegate = std::make_shared<RecordingDataDelegate>();
        auto connection =
            NSURLConnection::initWithRequestDelegateStartImmediately(request, delegate, true);
        environment.runUntilIdle();
        // A successful load's events end with data and then finish, so the second from last is the
        // body line.
        return delegate->events.at(delegate->events.size() - 2);
    };
    // A redirect within the same origin keeps both headers.
    EXPECT_EQ(bodyFor(server_.url("/to-credentials")), "data Bearer secret|session=1");
    // Same host, another port: another origin.
    EXPECT_EQ(bodyFor(other.url("/away")), "data |");
}

TEST_F(NSURLConnectionTest, CookiesAreKeptAndSentBackOnlyByLoadsThatHandleThem) {
    TaskEnvironment environment;
    const auto bodyFor = [&](const std::string& path, bool handleCookies) {
        auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server_.url(path)));
        // This flag alone decides whether the load stores Set-Cookie replies and sends stored
        // cookies.
        request->setHTTPShouldHandleCookies(handleCookies);
        auto delegate = std::make_shared<RecordingDataDelegate>();
        auto connection =
            NSURLConnection::initWithRequestDelegateStartImmediately(request, delegate, true);
        environment.runUntilIdle();
        return delegate->events.at(delegate->events.size() - 2);
    };
    // A load that leaves cookies alone neither keeps the redirect's cookie nor sends it.
    EXPECT_EQ(bodyFor("/cookie-then-credentials", false), "data |");
    // Nothing was stored by the load before, so even a load that handles cookies sends none.
    EXPECT_EQ(bodyFor("/credentials", true), "data |");
    // One that handles them sends it on the next hop already, and on later loads; loads
    // that leave cookies alone still send none.
    EXPECT_EQ(bodyFor("/cookie-then-credentials", true), "data |visit=7");
    EXPECT_EQ(bodyFor("/credentials", true), "data |visit=7");
    EXPECT_EQ(bodyFor("/credentials", false), "data |");

    // Stored cookies carry over from one load to the next, as shown above, so emptying the store
    // leaves the next cookie-handling load with none to send.
    URLLoader::deleteAllCookies();
    EXPECT_EQ(bodyFor("/credentials", true), "data |");
}

} // namespace
