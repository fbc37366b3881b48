/*
 * Runs the HTTP client against a real HTTPS server on the loopback interface, with certificates
 * made for each test. Http::Send only queues a request and returns its id; the player loop's
 * ticks, or Http::Poll directly, move the transfers on, and completions run on the main thread.
 * The tests therefore send, pump frames until a flag captured by the completion changes, and then
 * check the results. Cancellation at quit, refused addresses, allocation-free polling and the
 * bound on a kept body are covered the same way.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/app/player_loop.h"
#include "engine/net/http.h"
#include "support/allocation_counter.h"
#include "support/https_server.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("floss-http-" + std::to_string(::getpid()));
        certificates = std::make_unique<floss_test::TestCertificates>(
            dir, std::vector<std::string>{"net.localhost"});
        server = std::make_unique<floss_test::LoopbackHttpsServer>(*certificates);
        server->Server().Get("/.*",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 ++served;
                                 // The delay is well below the client's timeout of 1 s, so a slow
                                 // answer still counts as received.
                                 if (request.path == "/slow") {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                 }
                                 if (request.path == "/large") {
                                     response.set_content(std::string(3u << 20, 'x'), "text/plain");
                                     return;
                                 }
                                 response.set_content("answer " + request.path, "text/plain");
                             });
        port = server->Start();
        options.caBundlePath = certificates->AuthorityPath();
        options.timeout = 1.0f;
    }
    void TearDown() override {
        // The order matters: first no request may be left to answer, then the server goes, because
        // its handler uses `served` through `this` and members declared after `server` are
        // destroyed before it. The certificate directory is removed last.
        Http::CancelAll();
        server.reset();
        fs::remove_all(dir);
    }

    std::string Url(const std::string& path) const {
        return "https://net.localhost:" + std::to_string(port) + path;
    }

    // Gives up after 5 s without reporting anything, so a caller has to check its own condition
    // afterwards. The short sleep leaves the server's threads time to answer between ticks.
    static void RunFramesWhile(const std::function<bool()>& busy) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (busy() && std::chrono::steady_clock::now() < deadline) {
            PlayerLoop::Tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    fs::path dir;
    std::unique_ptr<floss_test::TestCertificates> certificates;
    std::unique_ptr<floss_test::LoopbackHttpsServer> server;
    // Atomic because the handler counts on the server's threads while the test reads it on the
    // main thread.
    std::atomic<int> served{0};
    int port = 0;
    HttpOptions options;
};

TEST_F(HttpTest, ManyRequestsInFlightCompleteOnTheMainThreadBetweenFrames) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> bodies(20);
    int completed = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
        // `i` is captured by value, since the loop has moved on by the time the completion runs;
        // the rest is captured by reference and outlives the requests.
        const HttpRequestId id =
            Http::Send("GET", Url("/" + std::to_string(i)), options, [&, i](HttpResponse& r) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                EXPECT_TRUE(r.received) << r.error;
                EXPECT_EQ(r.status, 200);
                bodies[i] = r.body;
                ++completed;
            });
        EXPECT_FALSE(id.IsNull());
    }
    EXPECT_EQ(Http::InFlight(), 20u);
    EXPECT_EQ(completed, 0) << "nothing completes inside Send";
    RunFramesWhile([&] { return completed < 20; });
    ASSERT_EQ(completed, 20);
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i], "answer /" + std::to_string(i));
    }
    EXPECT_EQ(Http::InFlight(), 0u);

    // A completion may start the next request at once.
    int chained = 0;
    // The inner Send runs inside the outer completion, so the client must cope with a new request
    // while it is still delivering an old one.
    Http::Send("GET", Url("/first"), options, [&](HttpResponse&) {
        ++chained;
        Http::Send("GET", Url("/second"), options, [&](HttpResponse& r) {
            EXPECT_EQ(r.body, "answer /second");
            ++chained;
        });
    });
    RunFramesWhile([&] { return chained < 2; });
    EXPECT_EQ(chained, 2);
}

TEST_F(HttpTest, RequestsPendingAtQuitAreCancelledWithoutTheirCompletion) {
    bool called = false;
    const HttpRequestId first =
        Http::Send("GET", Url("/slow"), options, [&](HttpResponse&) { called = true; });
    Http::Send("GET", Url("/slow"), options, [&](HttpResponse&) { called = true; });
    // One tick lets the transfers get under way before the quit, so that running requests are
    // cancelled.
    PlayerLoop::Tick(1.0f / 60.0f);
    PlayerLoop::NotifyQuit();
    EXPECT_EQ(Http::InFlight(), 0u);
    Http::Cancel(first);  // stale: ignored
    // Thirty rounds of 15 ms make at least 450 ms, longer than the server's 300 ms delay, so a
    // completion that had survived the quit would show up here.
    for (int i = 0; i < 30; ++i) {
        PlayerLoop::Tick(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_FALSE(called);

    // The freed slots serve new requests.
    bool again = false;
    Http::Send("GET", Url("/after"), options, [&](HttpResponse& r) { again = r.received; });
    RunFramesWhile([&] { return !again; });
    EXPECT_TRUE(again);
}

TEST_F(HttpTest, PollingAllocatesNothingWhileRequestsWait) {
    EXPECT_EQ(testing::AllocationsDuring([] { Http::Poll(); }), 0) << "nothing in flight";
    bool done = false;
    Http::Send("GET", Url("/slow"), options, [&](HttpResponse&) { done = true; });
    // The server answers after 300 ms: until then each frame only advances the transfer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // The 200 ms window ends before the server can answer, so every poll counted here finds the
    // request still waiting. The number of polls is checked too, as a loop that hardly ran would
    // prove nothing.
    long allocations = 0;
    int polls = 0;
    while (std::chrono::steady_clock::now() < until) {
        allocations += testing::AllocationsDuring([] { Http::Poll(); });
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(done);
    EXPECT_GT(polls, 10);
    EXPECT_EQ(allocations, 0);
    // Lets the request finish while `done`, which its completion writes to, still exists.
    RunFramesWhile([&] { return !done; });
}

TEST_F(HttpTest, OnlyAbsoluteHttpsAddressesAreSent) {
    // Wrong schemes, a missing scheme, a missing host and plain text: each must give a null id and
    // never run its completion.
    for (const char* url : {"http://net.localhost/", "file:///etc/passwd", "net.localhost/x",
                            "https://", "not a url"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(Http::IsValidUrl(url));
        EXPECT_TRUE(Http::Send("GET", url, options, [](HttpResponse&) {
                        ADD_FAILURE() << "completed";
                    }).IsNull());
    }
    EXPECT_TRUE(Http::IsValidUrl(Url("/x?a=%20")));

    // An address longer than a server takes is refused here, not by the server's answer.
    const std::string prefix = Url("/x?q=");
    // Padded to exactly one byte over the limit; cutting that byte off below gives the longest
    // address that is sent.
    const std::string tooLong = prefix + std::string(Http::maxUrlBytes + 1 - prefix.size(), 'a');
    // IsValidUrl judges only the form of an address; the length limit is applied by Send.
    EXPECT_TRUE(Http::IsValidUrl(tooLong));
    EXPECT_TRUE(Http::Send("GET", tooLong, options, [](HttpResponse&) {
                    ADD_FAILURE() << "completed";
                }).IsNull());
    EXPECT_EQ(served.load(), 0);

    bool completed = false;
    const std::string longest = tooLong.substr(0, Http::maxUrlBytes);
    EXPECT_FALSE(Http::Send("GET", longest, options, [&](HttpResponse& r) {
                     EXPECT_TRUE(r.received) << r.error;
                     EXPECT_EQ(r.status, 200);
                     completed = true;
                 }).IsNull());
    RunFramesWhile([&] { return !completed; });
    EXPECT_TRUE(completed);
}

TEST_F(HttpTest, ABodyIsKeptUpToItsBoundAndItsWholeLengthIsCounted) {
    struct Case {
        size_t maxBodyBytes;
        size_t kept;
    };
    const size_t whole = 3u << 20;
    // The bound is tried below, at and just above the body's 3145728 bytes. Only the first case
    // cuts the body: a bound equal to the length keeps all of it and BodyCut stays false.
    for (const Case& c : {Case{1000, 1000}, Case{whole, whole}, Case{whole + 1, whole}}) {
        SCOPED_TRACE(c.maxBodyBytes);
        options.maxBodyBytes = c.maxBodyBytes;
        HttpResponse seen;
        bool completed = false;
        Http::Send("GET", Url("/large"), options, [&](HttpResponse& r) {
            // Copied out because the checks run after the completion has returned.
            seen = r;
            completed = true;
        });
        RunFramesWhile([&] { return !completed; });
        ASSERT_TRUE(completed);
        EXPECT_TRUE(seen.received) << seen.error;
        EXPECT_EQ(seen.body.size(), c.kept);
        EXPECT_EQ(seen.length, whole);
        EXPECT_EQ(seen.BodyCut(), c.kept < whole);
    }
    // A reused slot starts its count again.
    options.maxBodyBytes = 4;
    HttpResponse small;
    Http::Send("GET", Url("/ab"), options, [&](HttpResponse& r) { small = r; });
    // Waits for either outcome, so a failed request ends the loop at once instead of using up the
    // 5 s.
    RunFramesWhile([&] { return !small.received && small.error.empty(); });
    EXPECT_EQ(small.body, "answ");
    // The answer has 10 bytes, of which 4 are kept; a count carried over from the large bodies
    // would be far higher.
    EXPECT_EQ(small.length, std::string("answer /ab").size());
}

}  // namespace
}  // namespace engine
