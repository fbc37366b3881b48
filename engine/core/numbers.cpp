/*
 * Turns doubles into text and back, and quotes strings for JSON. Where the library has
 * floating-point from_chars and to_chars they do the work; elsewhere strtod and snprintf stand in.
 * Both paths of ReadDouble sort the outcome into the same three results, and neither function
 * keeps state between calls, apart from errno on the strtod path.
 */
#include "engine/core/numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

#if defined(__cpp_lib_to_chars)
namespace {

// Whether a number out of a double's range is too large rather than too small: the power of ten
// of its first significant digit is positive.
bool TooLarge(std::string_view text) {
    // Works out the power of ten of the first nonzero digit, then adds the written exponent. For
    // "0.001e400" the fraction gives -3, so the sum is 397: too large.
    size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    long magnitude = 0;
    bool significant = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        significant = significant || text[i] != '0';
        magnitude += significant ? 1 : 0;
    }
    // The first digit itself stands for power zero: "123" counts three digits but has magnitude 2.
    magnitude -= significant ? 1 : 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (!significant) {
                significant = text[i] != '0';
                magnitude -= 1;
            }
        }
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        // from_chars takes a minus sign but no plus, so the plus is stepped over.
        i += i < text.size() && text[i] == '+' ? 1 : 0;
        std::from_chars(text.data() + i, text.data() + text.size(), exponent);
    }
    return magnitude + exponent > 0;
}

}  // namespace
#endif

NumberRead ReadDouble(std::string_view text, double& value) {
    // strtod would accept a leading plus, and would consume all of an empty text and give zero;
    // refusing both here keeps the two paths alike.
    if (text.empty() || text[0] == '+') {
        return NumberRead::Invalid;
    }
#if defined(__cpp_lib_to_chars)
    double read = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    // Tested before the range error, since from_chars moves past an out-of-range number too:
    // "1e999x" is Invalid, not Overflow.
    if (end != text.data() + text.size()) {
        return NumberRead::Invalid;
    }
    if (error == std::errc::result_out_of_range) {
        if (TooLarge(text)) {
            return NumberRead::Overflow;
        }
        // The sign survives: "-1e-400" reads as -0.0.
        value = text[0] == '-' ? -0.0 : 0.0;
        return NumberRead::Ok;
    }
    if (error != std::errc()) {
        return NumberRead::Invalid;
    }
    value = read;
    return NumberRead::Ok;
#else
    // A C++ library without floating-point from_chars (the browser's) sits on a C library whose
    // strtod knows only the C locale.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success.
    errno = 0;
    const double read = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) {
        return NumberRead::Invalid;
    }
    // ERANGE can also mean a number too small, so only an infinite result counts as overflow.
    if (errno == ERANGE && std::isinf(read)) {
        return NumberRead::Overflow;
    }
    value = read;
    return NumberRead::Ok;
#endif
}

std::string_view WriteDouble(double value, char (&buffer)[kDoubleTextSize]) {
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::to_chars(buffer, buffer + kDoubleTextSize, value);
    return error == std::errc() ? std::string_view(buffer, static_cast<size_t>(end - buffer))
                                : std::string_view();
#else
    // Without floating-point to_chars (the browser's library), the fewest digits that read back
    // the same; its C library knows only the C locale.
    for (int digits = 1; digits <= 17; ++digits) {
        // Tries one digit more each round until the text reads back equal: 0.1 stops at one digit,
        // 1.0 / 3 at sixteen.
        const int n = std::snprintf(buffer, kDoubleTextSize, "%.*g", digits, value);
        if (n > 0 && n < static_cast<int>(kDoubleTextSize) &&
            std::strtod(buffer, nullptr) == value) {
            return std::string_view(buffer, static_cast<size_t>(n));
        }
    }
    // Seventeen digits are enough for any finite double, so this serves NaN, which equals nothing,
    // itself included.
    const int n = std::snprintf(buffer, kDoubleTextSize, "%.17g", value);
    return std::string_view(buffer, n > 0 ? static_cast<size_t>(n) : 0);
#endif
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
                    out += kHex[static_cast<unsigned char>(c) & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace engine
