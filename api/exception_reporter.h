#pragma once

#include <functional>
#include <string_view>

namespace Quoriel::Api {

// Files every error that ends an operation of the framework (whatever the engine reports as
// unhandled) as an exception report, when the settings asset "settings.api" enables it. A report
// that fails is logged and never reported itself, errors raised while a report is being filed
// are not reported, and at most `reportsPerMinute` reports leave the process in any minute.
class ExceptionReporter {
public:
    static void Initialize();  // runs once; later calls do nothing
    static void Shutdown();    // stops listening and forgets the counts

    // Reports started, reports the server confirmed, failed reports and errors left unreported
    // because of the rate.
    static int Started() { return started_; }
    static int Filed() { return filed_; }
    static int Failed() { return failed_; }
    static int Dropped() { return dropped_; }

    // The seconds clock of the rate limit; the real-time clock unless a test sets another.
    using Clock = std::function<double()>;
    static void SetClock(Clock clock);

private:
    static void OnUnhandled(std::string_view where, std::string_view message);

    static inline int listener_ = 0;
    static inline bool reporting_ = false;
    static inline int started_ = 0;
    static inline int filed_ = 0;
    static inline int failed_ = 0;
    static inline int dropped_ = 0;
};

}  // namespace Quoriel::Api
