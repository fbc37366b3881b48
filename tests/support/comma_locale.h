#pragma once

#include <clocale>
#include <string>

namespace engine::testing {

// A comma-decimal C locale while it lives ("0,5"), the one a German desktop starts with; the
// previous locale comes back after. Not every machine has it: Active() says, Missing() says how
// to get it.
class CommaDecimalLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaDecimalLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, kName) != nullptr;
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Active() const { return active_; }
    static std::string Missing() {
        return std::string("the locale ") + kName +
               " is not installed (package locales, then: localedef -i de_DE -f UTF-8 " + kName +
               ")";
    }

private:
    std::string previous_;
    bool active_ = false;
};

}  // namespace engine::testing
