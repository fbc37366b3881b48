/*
 * Checks that errors nobody handled are filed through the API, and that filing can neither loop
 * nor flood. Raise hands an error to the engine's log, the reporter picks it up there and sends it
 * with Exceptions::Create, and Settle runs frames until the request is done. The tests then
 * compare the reporter's counters with what the loopback server received. Reporting has to be
 * switched on in the settings first, which Enable does.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "api/exception_reporter.h"
#include "engine/core/log.h"
#include "framework/device/device.h"
#include "tests/api/api_fixture.h"

namespace Quoriel::Api::Testing {
namespace {

class ExceptionReporterTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // The reporter's state is static, so it is shut down before it is started, which clears
        // what an earlier user left.
        ExceptionReporter::Shutdown();
        ExceptionReporter::Initialize();
        // The clock reads a field of the test, so a minute can pass without waiting.
        ExceptionReporter::SetClock([this] { return now; });
    }
    void TearDown() override {
        // The clock holds a pointer to this test object and has to go before the object does.
        ExceptionReporter::SetClock(nullptr);
        ExceptionReporter::Shutdown();
        ApiFixture::TearDown();
    }

    void Enable() {
        // The last argument switches reporting on; the fixture's own settings leave it off.
        WriteSettings("localhost:" + std::to_string(port), certificates->AuthorityPath(), true);
    }

    static void Raise(const char* where, const char* what) {
        engine::Log::Unhandled(where, std::make_exception_ptr(std::runtime_error(what)));
    }

    // Runs frames until no request is in flight.
    static void Settle() {
        // Five seconds bound the wait, so a request that never ends fails the checks instead of
        // hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (engine::Http::InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            engine::PlayerLoop::Tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    double now = 100.0;
};

TEST_F(ExceptionReporterTest, OffByDefault) {
    Raise("OnFrame of Player on 'player'", "boom");
    Settle();
    EXPECT_EQ(ExceptionReporter::Started(), 0);
    EXPECT_TRUE(Requests().empty());
}

// The error's text becomes the condition and the place where it was caught becomes the trace.
TEST_F(ExceptionReporterTest, AnUnhandledErrorIsFiledWithItsMessageAndPlace) {
    Enable();
    Respond(200, "{\"id\": 7}");
    engine::LogCapture log;
    Raise("OnFrame of Player on 'player'", "Key not found: a&b");
    Settle();
    EXPECT_EQ(ExceptionReporter::Filed(), 1);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].target,
              "/?build=57&condition=Key%20not%20found%3A%20a%26b&trace=OnFrame%20of%20Player%20on%"
              "20%27player%27&" +
                  IdentitySuffix());
    EXPECT_TRUE(log.Contains("reported as number 7"));
}

// 100000 bytes would make an address too long to send, so both texts are cut and the report still
// gets through.
TEST_F(ExceptionReporterTest, AHugeErrorIsFiledCutInsteadOfLost) {
    Enable();
    Respond(200, "{\"id\": 11}");
    engine::LogCapture log;
    const std::string huge(100000, 'e');
    Raise(std::string(50000, 'w').c_str(), huge.c_str());
    Settle();
    EXPECT_EQ(ExceptionReporter::Filed(), 1);
    EXPECT_EQ(ExceptionReporter::Failed(), 0);
    ASSERT_EQ(Requests().size(), 1u);
    const httplib::Params params = Requests()[0].params;
    EXPECT_EQ(params.find("condition")->second,
              std::string(800, 'e') + " (cut at 800 of 100000 bytes)");
    EXPECT_EQ(params.find("trace")->second,
              std::string(1500, 'w') + " (cut at 1500 of 50000 bytes)");
    EXPECT_TRUE(log.Contains("reported as number 11"));
}

// A failed report goes to the log as a plain line. If it were raised as an unhandled error, it
// would be reported in turn and fail again.
TEST_F(ExceptionReporterTest, AReportThatFailsIsLoggedAndNeverReported) {
    Enable();
    struct Case {
        const char* what;
        int status;
        const char* body;
        bool noBuild;
    };
    const Case cases[] = {
        {"the API refuses it", 500, "{\"error\":{\"code\":1,\"message\":\"down\"}}", false},
        {"an unreadable answer", 200, "{\"id\": \"x\"}", false},
        {"no build information", 200, "{\"id\": 1}", true},
    };
    int failed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Respond(c.status, c.body);
        // An empty source falls back to the default one, which the next step leaves without
        // information.
        Exceptions::SetBuildIdSource(c.noBuild ? Exceptions::BuildIdSource()
                                               : Exceptions::BuildIdSource([] { return 57; }));
        if (c.noBuild) {
            // The default source reads the build's own information: take it away.
            Build::SetInfo(std::nullopt);
        }
        const size_t before = Requests().size();
        const int unhandled = engine::Log::UnhandledCount();
        // A new capture for each case keeps the line of an earlier failure from satisfying this
        // check.
        engine::LogCapture log;
        Raise("Start-up hook scene", "first");
        Settle();
        // The counters run on through the cases, since the reporter is not restarted between them.
        EXPECT_EQ(ExceptionReporter::Failed(), ++failed);
        EXPECT_TRUE(log.Contains("The error report could not be filed"));
        EXPECT_EQ(Requests().size(), before + (c.noBuild ? 0u : 1u)) << "one attempt, no loop";
        EXPECT_EQ(engine::Log::UnhandledCount(), unhandled + 1) << "only the first error counts";
        EXPECT_EQ(ExceptionReporter::Started(), failed);
    }
}

TEST_F(ExceptionReporterTest, ErrorsRaisedWhileReportingAreNotReported) {
    Enable();
    Respond(200, "{\"id\": 3}");
    // An error raised inside the reporter itself (here by its clock) is logged, never filed.
    ExceptionReporter::SetClock([this] {
        // The reporter reads its clock while handling the outer error. If the nested one were
        // reported too, it would read the clock again and raise again without end.
        Raise("inside the reporter", "nested");
        return now;
    });
    Raise("OnFrame of A on 'a'", "outer");
    Settle();
    EXPECT_EQ(ExceptionReporter::Started(), 1);
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(ExceptionReporterTest, AtMostAHandfulPerMinute) {
    Enable();
    Respond(200, "{\"id\": 1}");
    engine::LogCapture log;
    // All eight errors come at the same clock time: five are sent and three are counted as
    // dropped.
    for (int i = 0; i < 8; ++i) {
        Raise("OnFrame of A on 'a'", "again");
    }
    Settle();
    EXPECT_EQ(ExceptionReporter::Started(), 5);
    EXPECT_EQ(ExceptionReporter::Dropped(), 3);
    EXPECT_EQ(Requests().size(), 5u);
    EXPECT_TRUE(log.Contains("More than 5 errors in a minute"));

    // The first five came at 100, so 159 is still within their minute and this error is dropped.
    // At 161 the minute is over and the sixth report goes out.
    now += 59.0;
    Raise("OnFrame of A on 'a'", "still within the minute");
    now += 2.0;
    Raise("OnFrame of A on 'a'", "a minute later");
    Settle();
    EXPECT_EQ(ExceptionReporter::Started(), 6);
    EXPECT_EQ(Requests().size(), 6u);
}

}  // namespace
}  // namespace Quoriel::Api::Testing
