#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class NumberRead { Ok, Overflow, Invalid };

// Decimal text (JSON's form of a number) to a double, the same under every C locale: a
// comma-decimal one reads "0.5" as 0.5 too. The whole text must be the number. Overflow leaves
// `value` as it was; a number too small for a double reads as zero.
NumberRead ReadDouble(std::string_view text, double& value);

// Room for the longest text WriteDouble makes.
inline constexpr size_t kDoubleTextSize = 32;
// The shortest decimal text that reads back as the same finite double, the same under every C
// locale, written into `buffer` without allocating; answers the text.
std::string_view WriteDouble(double value, char (&buffer)[kDoubleTextSize]);

// Appends `text` to `out` as a JSON string: quoted, UTF-8 passed through, quotes, backslashes and
// control characters escaped. Allocates only when `out` must grow.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace engine
