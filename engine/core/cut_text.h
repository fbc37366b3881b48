#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// `text` when it has at most `limit` bytes; otherwise its first bytes, up to `limit` and ending
// on a whole UTF-8 character, followed by " (cut at N of M bytes)". `total` is the length of the
// whole when `text` is already only its beginning (a body read up to a bound); a total beyond
// `text` is said even when `text` itself fits.
std::string CutText(std::string_view text, size_t limit, size_t total = 0);

}  // namespace engine
