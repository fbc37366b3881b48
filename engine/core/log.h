#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Trace, Debug, Info, Warning, Error, Off };

// The log: to stderr and, once a data directory is known, to a file there. Listeners see every
// line at or above the level too (tests use them to assert messages).
class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    static bool ParseLevel(std::string_view text, LogLevel& level);
    // Opens (appending) the log file; returns false and logs why when it cannot.
    static bool OpenFile(const std::string& path);
    static void CloseFile();

    static void Write(LogLevel level, std::string_view message);
    // Writes `message` the first time it comes only: an error that repeats every frame or every
    // call is one line, not a flood. False when it was said before.
    static bool WriteOnce(LogLevel level, std::string_view message);
    // Forgets what WriteOnce has said, so it is said again (a new run, tests).
    static void ForgetSaid();

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... args) {
        WriteIf(LogLevel::Info, f, std::forward<A>(args)...);
    }
    template <class... A>
    static void Debug(fmt::format_string<A...> f, A&&... args) {
        WriteIf(LogLevel::Debug, f, std::forward<A>(args)...);
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... args) {
        WriteIf(LogLevel::Warning, f, std::forward<A>(args)...);
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... args) {
        WriteIf(LogLevel::Error, f, std::forward<A>(args)...);
    }
    template <class... A>
    static void WarningOnce(fmt::format_string<A...> f, A&&... args) {
        if (LogLevel::Warning >= Level()) {
            WriteOnce(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
        }
    }
    template <class... A>
    static void ErrorOnce(fmt::format_string<A...> f, A&&... args) {
        if (LogLevel::Error >= Level()) {
            WriteOnce(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
        }
    }

    // Reports an exception that escaped an operation the engine ran (a hook, a routine, a message
    // delivery): logged as an error (once while it repeats, see WriteOnce) and counted every
    // time, so the executable can fail its exit status; the listeners hear every one.
    static void Unhandled(std::string_view where, std::exception_ptr error);
    static int UnhandledCount();
    static void ResetUnhandledCount();

    // Hears every error Unhandled reports, after it is logged: where it happened and its message.
    // Returns a token for RemoveUnhandledListener.
    using UnhandledListener = std::function<void(std::string_view where, std::string_view message)>;
    static int AddUnhandledListener(UnhandledListener listener);
    static void RemoveUnhandledListener(int token);

    // Returns a token for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int token);

private:
    template <class... A>
    static void WriteIf(LogLevel level, fmt::format_string<A...> f, A&&... args) {
        if (level >= Level()) {
            Write(level, fmt::format(f, std::forward<A>(args)...));
        }
    }
};

// Collects log lines while it lives; for tests. Messages said once are said again from its start.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;

private:
    std::vector<Line> lines_;
    int token_;
};

}  // namespace engine
