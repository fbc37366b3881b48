/*
 * Turns errors the engine reports as unhandled into exception reports, within a limit per minute.
 * The log calls OnUnhandled, which checks the settings and the rate, then files the report through
 * Exceptions::Create and counts the outcome in the callback. The `reporting_` flag is set in both
 * stretches of code, so an error raised inside either does not start another report.
 */
#include "api/exception_reporter.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <string>

#include "api/api_settings.h"
#include "api/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Quoriel::Api {

namespace {

constexpr double kWindow = 60.0;  // seconds of the rate limit

struct Rate {
    std::deque<double> sent;  // when the reports of the last minute left
    ExceptionReporter::Clock clock;
    bool warned = false;  // the drop of this window was logged
};

Rate& RateState() {
    static Rate rate;
    return rate;
}

double Now() {
    Rate& r = RateState();
    return r.clock ? r.clock() : engine::Time::RealtimeSinceStartup();
}

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Marks the time spent filing a report, so that errors raised meanwhile are not reported.
class Reporting {
public:
    // Keeps the former value so that guards nest: when Create completes at once, the callback's
    // guard ends inside OnUnhandled's and must leave the flag true.
    explicit Reporting(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Reporting() { flag_ = was_; }
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

private:
    bool& flag_;
    bool was_;
};

}  // namespace

void ExceptionReporter::Initialize() {
    if (listener_ != 0) {
        return;
    }
    listener_ = engine::Log::AddUnhandledListener(&ExceptionReporter::OnUnhandled);
}

void ExceptionReporter::Shutdown() {
    if (listener_ != 0) {
        engine::Log::RemoveUnhandledListener(listener_);
        listener_ = 0;
    }
    // A clock set through SetClock stays in place.
    started_ = filed_ = failed_ = dropped_ = 0;
    RateState().sent.clear();
    RateState().warned = false;
}

void ExceptionReporter::SetClock(Clock clock) {
    RateState().clock = std::move(clock);
}

void ExceptionReporter::OnUnhandled(std::string_view where, std::string_view message) {
    if (reporting_) {
        return;
    }
    Reporting guard(reporting_);
    const ApiSettings* settings = ApiSettings::Current();
    if (settings == nullptr || !settings->reportExceptions) {
        return;
    }
    Rate& rate = RateState();
    const double now = Now();
    // Times are stored oldest first, so the expired ones are at the front. With reports at 0 and
    // 10 seconds, an error at 60 drops the first and keeps the second.
    while (!rate.sent.empty() && now - rate.sent.front() >= kWindow) {
        rate.sent.pop_front();
        rate.warned = false;
    }
    // A negative setting counts as 0, which files nothing; cast directly it would become a huge
    // limit.
    const auto limit = static_cast<size_t>(std::max(0, settings->reportsPerMinute));
    if (rate.sent.size() >= limit) {
        ++dropped_;
        if (!rate.warned) {
            rate.warned = true;
            engine::Log::Warning("More than {} errors in a minute: the others are not reported",
                                 limit);
        }
        return;
    }
    // Counted before the outcome is known: a report that fails uses up the rate as well.
    rate.sent.push_back(now);
    ++started_;
    Exceptions::Create(message, where).Then([](const engine::Pending<CreateResponse>& report) {
        Reporting inner(reporting_);
        if (report.Failed()) {
            ++failed_;
            // Logged only: a report that fails is never itself reported.
            engine::Log::Warning("The error report could not be filed: {}",
                                 Describe(report.Error()));
        } else {
            ++filed_;
            engine::Log::Info("The error was reported as number {}", report.Get().id);
        }
    });
}

}  // namespace Quoriel::Api
