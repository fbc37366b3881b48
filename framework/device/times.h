#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Quoriel {

// Clock readings of the device's local wall-clock time counted from 1970-01-01 00:00 of that
// same local time, elapsed-time checks and two-digit formatting.
class Times {
public:
    static constexpr float targetTimeScale = 1.0f;
    static constexpr float targetFixedDeltaTime = 1.0f / 60.0f;

    static int64_t NowMilliseconds();
    static int32_t NowSeconds() { return static_cast<int32_t>(NowMilliseconds() / 1000); }
    static int32_t NowMinutes() { return NowSeconds() / 60; }
    static int32_t NowHours() { return NowSeconds() / 3600; }
    static int32_t NowDays() { return NowSeconds() / 86400; }

    static int64_t Milliseconds(int64_t n) { return n; }
    static int32_t Seconds(int32_t n) { return n; }
    static int32_t Minutes(int32_t n) { return n * 60; }
    static int32_t Hours(int32_t n) { return n * 3600; }
    static int32_t Days(int32_t n) { return n * 86400; }

    static bool IsMillisecondsElapsedSince(int64_t time, int64_t n) {
        return NowMilliseconds() - time >= n;
    }
    static bool IsSecondsElapsedSince(int32_t time, int32_t n) { return Elapsed(time, n); }
    static bool IsMinutesElapsedSince(int32_t time, int32_t n) { return Elapsed(time, n * 60); }
    static bool IsDaysElapsedSince(int32_t time, int32_t n) { return Elapsed(time, n * 86400); }
    // The moment read from storage under `key` (0 when absent).
    static bool IsSecondsElapsedSince(std::string_view key, int32_t n);
    static bool IsMinutesElapsedSince(std::string_view key, int32_t n);
    static bool IsHoursElapsedSince(std::string_view key, int32_t n);
    static bool IsDaysElapsedSince(std::string_view key, int32_t n);

    static int32_t HoursLeft(int32_t time) { return (time - NowSeconds()) / 3600; }
    static int32_t MinutesLeft(int32_t time) { return (time - NowSeconds()) % 3600 / 60; }
    static int32_t SecondsLeft(int32_t time) { return (time - NowSeconds()) % 3600 % 60; }

    // Two digits at least: 7 gives "07".
    static std::string Decorate(int value);

    // Pins the clock (milliseconds on the local clock); for tests. A negative value unpins it.
    static void SetNowForTests(int64_t milliseconds) { fixedNow_ = milliseconds; }

private:
    static bool Elapsed(int32_t time, int32_t span) {
        return static_cast<int64_t>(NowSeconds()) - time >= span;
    }
    static inline int64_t fixedNow_ = -1;
};

}  // namespace Quoriel
