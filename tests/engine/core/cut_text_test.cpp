#include "engine/core/cut_text.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(CutText, KeepsWhatFitsAndSaysWhereTheRestWasCut) {
    struct Case {
        std::string text;
        size_t limit;
        size_t total;
        std::string expected;
    };
    const Case cases[] = {
        {"short", 5, 0, "short"},
        {"", 0, 0, ""},
        {"abcdefgh", 3, 0, "abc (cut at 3 of 8 bytes)"},
        // A two-byte character across the bound is left out whole.
        {"ab\xC3\xA9z", 3, 0, "ab (cut at 2 of 5 bytes)"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, 0, "\xE2\x82\xAC (cut at 3 of 6 bytes)"},
        // The beginning of a longer whole says the whole's length even when it fits.
        {"abc", 10, 1000, "abc (cut at 3 of 1000 bytes)"},
        {"abcdef", 4, 1000, "abcd (cut at 4 of 1000 bytes)"},
        {"abc", 10, 2, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CutText(c.text, c.limit, c.total), c.expected);
    }
}

}  // namespace
}  // namespace engine
