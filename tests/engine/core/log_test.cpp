/*
 * Checks how the log treats unhandled errors, repeated messages and a file that refuses its data.
 * The log's listeners, error count, memory of said messages and open file are static and outlive a
 * test, so each test compares counts with an earlier reading and removes the listeners it added.
 * Captured lines and captured stderr show what was really said.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

TEST(LogUnhandled, ListenersHearWhereAndWhatAfterTheLogAndAFailingOneIsContained) {
    std::vector<std::string> heard;
    LogCapture log;
    // Registered ahead of the recording listener, so that listener still hearing both errors shows
    // that the throw did not cut the round short.
    const int failing = Log::AddUnhandledListener(
        [](std::string_view, std::string_view) { throw std::runtime_error("listener broke"); });
    const int listening =
        Log::AddUnhandledListener([&](std::string_view where, std::string_view message) {
            heard.push_back(std::string(where) + " | " + std::string(message));
            EXPECT_TRUE(log.Contains("OnFrame of A on 'a': boom")) << "logged first";
        });
    // Earlier tests in the same process may have raised the count, so only the difference matters.
    const int before = Log::UnhandledCount();

    Log::Unhandled("OnFrame of A on 'a'", std::make_exception_ptr(std::runtime_error("boom")));
    // A thrown int has no what() to read, so the listener must get the text "unknown error"
    // instead.
    Log::Unhandled("A routine stopped with an error", std::make_exception_ptr(42));
    EXPECT_EQ(heard, (std::vector<std::string>{"OnFrame of A on 'a' | boom",
                                               "A routine stopped with an error | unknown error"}));
    EXPECT_TRUE(log.Contains("A listener of unhandled errors failed"));
    EXPECT_EQ(Log::UnhandledCount(), before + 2) << "a failing listener adds no error";

    // The second listener holds references to locals of this test, so it must be gone before they
    // are.
    Log::RemoveUnhandledListener(failing);
    Log::RemoveUnhandledListener(listening);
    Log::Unhandled("later", std::make_exception_ptr(std::runtime_error("unheard")));
    EXPECT_EQ(heard.size(), 2u);
}

// An error that comes back every frame is one line: by its text, whoever says it; the count of
// unhandled errors and their listeners still see every one.
TEST(LogOnce, ARepeatedMessageIsSaidOnceAndAgainOnlyOnceForgotten) {
    LogCapture log;
    auto count = [&log](std::string_view text) {
        int n = 0;
        for (const LogCapture::Line& line : log.Lines()) {
            // Compares the whole text, so a longer line that merely contains the message is not
            // counted.
            n += line.text == text ? 1 : 0;
        }
        return n;
    };
    int heard = 0;
    const int listening =
        Log::AddUnhandledListener([&](std::string_view, std::string_view) { ++heard; });
    const int before = Log::UnhandledCount();
    for (int frame = 0; frame < 5; ++frame) {
        Log::ErrorOnce("The call log {} cannot be written", "calls.jsonl");
        // The five frames give 0, 1, 0, 1, 0: one format string but two texts, each of which must
        // appear exactly once.
        Log::WarningOnce("A warning number {}", frame % 2);
        Log::Unhandled("OnFrame of A on 'a'", std::make_exception_ptr(std::runtime_error("boom")));
    }
    Log::RemoveUnhandledListener(listening);
    EXPECT_EQ(count("The call log calls.jsonl cannot be written"), 1);
    EXPECT_EQ(count("A warning number 0"), 1);
    EXPECT_EQ(count("A warning number 1"), 1) << "another text is another message";
    EXPECT_EQ(count("OnFrame of A on 'a': boom"), 1);
    EXPECT_EQ(Log::UnhandledCount(), before + 5);
    EXPECT_EQ(heard, 5);

    // The text was first said through Unhandled, and WriteOnce still refuses it, so both share one
    // memory of what was said.
    EXPECT_FALSE(Log::WriteOnce(LogLevel::Error, "OnFrame of A on 'a': boom"));
    Log::ForgetSaid();
    EXPECT_TRUE(Log::WriteOnce(LogLevel::Error, "OnFrame of A on 'a': boom"));
    EXPECT_EQ(count("OnFrame of A on 'a': boom"), 2);
}

// A log file that cannot take what is written (a full disk) never stops the game: it is given
// up, said once, and every line still reaches stderr.
TEST(LogFile, AFileThatCannotBeWrittenIsGivenUpOnceAndTheLinesGoOnToStderr) {
    struct Case {
        const char* what;
        LogLevel level;
        int lines;  // more than the file's buffer holds fail while the line is written
        bool close;
    };
    const Case cases[] = {
        {"a warning, flushed at once", LogLevel::Warning, 3, false},
        {"more lines than the buffer holds", LogLevel::Info, 2000, false},
        {"a few lines flushed when the file is closed", LogLevel::Info, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On Linux this device opens normally and fails each write for lack of space, so the
        // trouble shows only when buffered data is flushed.
        ASSERT_TRUE(Log::OpenFile("/dev/full"));
        LogCapture log;
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW({
            for (int i = 0; i < c.lines; ++i) {
                Log::Write(c.level, fmt::format("line {} of {}", i, c.what));
            }
            if (c.close) {
                // Three Info lines can still sit in the buffer here, so closing is where the
                // failed write comes to light.
                Log::CloseFile();
            }
            Log::Error("the last line of {}", c.what);
        });
        const std::string err = ::testing::internal::GetCapturedStderr();
        size_t said = 0;
        for (const auto& line : log.Lines()) {
            said += line.text.find("The log file /dev/full cannot be written") != std::string::npos;
        }
        EXPECT_EQ(said, 1u);
        EXPECT_NE(err.find("The log file /dev/full cannot be written"), std::string::npos);
        EXPECT_NE(err.find(fmt::format("the last line of {}", c.what)), std::string::npos);
        // The file has been given up or closed by now, and closing again must do no harm.
        EXPECT_NO_THROW(Log::CloseFile());
    }
}

}  // namespace
}  // namespace engine
