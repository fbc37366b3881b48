/*
 * Checks how an unhandled error travels: it is logged, counted once and passed as a place and a
 * message to the registered listeners. A listener that throws is itself logged, and a removed one
 * hears nothing more.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

TEST(LogUnhandled, ListenersHearWhereAndWhatAfterTheLogAndAFailingOneIsContained) {
    std::vector<std::string> heard;
    LogCapture log;
    const int failing = Log::AddUnhandledListener(
        [](std::string_view, std::string_view) { throw std::runtime_error("listener broke"); });
    // Still hears both errors although the listener registered before it throws each time.
    const int listening =
        Log::AddUnhandledListener([&](std::string_view where, std::string_view message) {
            heard.push_back(std::string(where) + " | " + std::string(message));
            EXPECT_TRUE(log.Contains("OnFrame of A on 'a': boom")) << "logged first";
        });
    // The count is shared by the whole process, so the test compares against its value here.
    const int before = Log::UnhandledCount();

    Log::Unhandled("OnFrame of A on 'a'", std::make_exception_ptr(std::runtime_error("boom")));
    // An int carries no what() text, so the message becomes "unknown error".
    Log::Unhandled("A routine stopped with an error", std::make_exception_ptr(42));
    EXPECT_EQ(heard, (std::vector<std::string>{"OnFrame of A on 'a' | boom",
                                               "A routine stopped with an error | unknown error"}));
    EXPECT_TRUE(log.Contains("A listener of unhandled errors failed"));
    EXPECT_EQ(Log::UnhandledCount(), before + 2) << "a failing listener adds no error";

    Log::RemoveUnhandledListener(failing);
    Log::RemoveUnhandledListener(listening);
    Log::Unhandled("later", std::make_exception_ptr(std::runtime_error("unheard")));
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace engine
