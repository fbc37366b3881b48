/*
 * Reads the device clock as a count from the local epoch and tells whether a span has passed since
 * a moment kept in storage. The key-based checks fetch that moment in seconds, convert their span
 * to seconds and leave the comparison to Elapsed. An absent key reads as 0, the local epoch
 * itself.
 */
#include "framework/device/times.h"

#include <chrono>
#include <ctime>

#include "framework/managers/storage_manager.h"

namespace Quoriel {

int64_t Times::NowMilliseconds() {
    if (fixedNow_ >= 0) {
        return fixedNow_;
    }
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local wall-clock time read as if it were UTC gives the count from the local epoch.
    const int64_t localSeconds = static_cast<int64_t>(seconds) + local.tm_gmtoff;
    // Only the part below a second is kept, because localSeconds already holds the whole seconds:
    // a count of 5123 adds 123.
    const int64_t millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return localSeconds * 1000 + millis;
}

bool Times::IsSecondsElapsedSince(std::string_view key, int32_t n) {
    return Elapsed(Managers::StorageManager::GetInt(key, 0), n);
}

bool Times::IsMinutesElapsedSince(std::string_view key, int32_t n) {
    return Elapsed(Managers::StorageManager::GetInt(key, 0), n * 60);
}

bool Times::IsHoursElapsedSince(std::string_view key, int32_t n) {
    return Elapsed(Managers::StorageManager::GetInt(key, 0), n * 3600);
}

bool Times::IsDaysElapsedSince(std::string_view key, int32_t n) {
    return Elapsed(Managers::StorageManager::GetInt(key, 0), n * 86400);
}

std::string Times::Decorate(int value) {
    return value > 9 ? std::to_string(value) : "0" + std::to_string(value);
}

}  // namespace Quoriel
