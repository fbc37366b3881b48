#include "engine/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#include <spdlog/sinks/base_sink.h>
#elif defined(__ANDROID__)
#include <spdlog/sinks/android_sink.h>
#endif

namespace engine {

namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return spdlog::level::trace;
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

#ifdef __EMSCRIPTEN__
// The browser's console at each line's level: its standard error shows every line as a
// warning, which hid the errors from whoever reads the console.
class ConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        std::string line(formatted.data(), formatted.size());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (msg.level >= spdlog::level::err) {
            emscripten_console_error(line.c_str());
        } else if (msg.level == spdlog::level::warn) {
            emscripten_console_warn(line.c_str());
        } else {
            emscripten_console_log(line.c_str());
        }
    }
    void flush_() override {}
};
using ScreenSink = ConsoleSink;
#elif defined(__ANDROID__)
// On a phone the lines go to logcat, under the game's tag.
struct ScreenSink : spdlog::sinks::android_sink_mt {
    ScreenSink() : spdlog::sinks::android_sink_mt("flossrun") {}
};
#else
using ScreenSink = spdlog::sinks::stderr_sink_mt;
#endif

struct LogState {
    LogLevel level = LogLevel::Info;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    std::vector<std::pair<int, Log::Listener>> listeners;
    std::vector<std::pair<int, Log::UnhandledListener>> unhandledListeners;
    std::string filePath;
    // What a sink ran into while the logger wrote a line (spdlog reports it to a handler, not
    // to the caller): the file is given up once the line is written.
    std::string sinkError;
    int nextToken = 1;
    int unhandled = 0;
    // What WriteOnce has said, by the hash of its text; any thread may log.
    std::mutex saidMutex;
    std::unordered_set<size_t> said;

    LogState() {
        logger = std::make_shared<spdlog::logger>("flossrun", std::make_shared<ScreenSink>());
        logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::trace);
        logger->set_error_handler([this](const std::string& error) { sinkError = error; });
    }
};

// Built on first use, so logging also works from the constructors of other static objects,
// whatever their order of initialization.
LogState& State() {
    static LogState state;
    return state;
}

// A log file that cannot take a line (a full disk) never stops the game: it is closed and said
// once on stderr, which keeps every line.
void GiveUpFile(LogState& s, const std::string& why) {
    s.sinkError.clear();
    if (!s.file) {
        return;
    }
    auto& sinks = s.logger->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
    s.file.reset();  // closing drops what it could not write; no exception
    Log::Error("The log file {} cannot be written ({}); the log goes on to stderr only", s.filePath,
               why);
}

}  // namespace

void Log::SetLevel(LogLevel level) {
    State().level = level;
}
LogLevel Log::Level() {
    return State().level;
}

// Matches whole names in lower case only. On failure `level` keeps its value, so a caller can set
// a default beforehand.
bool Log::ParseLevel(std::string_view text, LogLevel& level) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"trace", LogLevel::Trace},     {"debug", LogLevel::Debug},  {"info", LogLevel::Info},
        {"warning", LogLevel::Warning}, {"warn", LogLevel::Warning}, {"error", LogLevel::Error},
        {"off", LogLevel::Off}};
    for (auto [name, value] : kNames) {
        if (name == text) {
            level = value;
            return true;
        }
    }
    return false;
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    CloseFile();
    try {
        s.file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        s.logger->sinks().push_back(s.file);
        s.filePath = path;
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        Error("Cannot open the log file {}: {}", path, e.what());
        return false;
    }
}

void Log::CloseFile() {
    LogState& s = State();
    if (s.file) {
        auto& sinks = s.logger->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
        try {
            s.file->flush();
        } catch (const std::exception& e) {
            Error("The log file {} cannot be written ({}); its last lines are lost", s.filePath,
                  e.what());
        }
        s.file.reset();
    }
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (level < s.level || level == LogLevel::Off) {
        return;
    }
    s.logger->log(ToSpd(level), "{}", message);
    if (level >= LogLevel::Warning && s.file) {
        try {
            s.file->flush();
        } catch (const std::exception& e) {
            s.sinkError = e.what();
        }
    }
    for (auto& [token, listener] : s.listeners) {
        listener(level, message);
    }
    if (!s.sinkError.empty()) {
        GiveUpFile(s, s.sinkError);
    }
}

bool Log::WriteOnce(LogLevel level, std::string_view message) {
    // Bounded: past this many different messages, new ones are said every time rather than
    // the memory growing with them.
    constexpr size_t kMostRemembered = 4096;
    LogState& s = State();
    {
        const std::lock_guard lock(s.saidMutex);
        const size_t key = std::hash<std::string_view>{}(message);
        if (s.said.contains(key)) {
            return false;
        }
        if (s.said.size() < kMostRemembered) {
            s.said.insert(key);
        }
    }
    Write(level, message);
    return true;
}

void Log::ForgetSaid() {
    LogState& s = State();
    const std::lock_guard lock(s.saidMutex);
    s.said.clear();
}

void Log::Unhandled(std::string_view where, std::exception_ptr error) {
    LogState& s = State();
    ++s.unhandled;
    std::string message = "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    WriteOnce(LogLevel::Error, fmt::format("{}: {}", where, message));
    // A listener may add or remove listeners: walk a copy.
    const auto listeners = s.unhandledListeners;
    for (const auto& [token, listener] : listeners) {
        try {
            listener(where, message);
        } catch (...) {
            // Not passed on again: a listener failing here must not start a loop.
            Write(LogLevel::Error, "A listener of unhandled errors failed");
        }
    }
}

int Log::AddUnhandledListener(UnhandledListener listener) {
    LogState& s = State();
    s.unhandledListeners.emplace_back(s.nextToken, std::move(listener));
    return s.nextToken++;
}

void Log::RemoveUnhandledListener(int token) {
    auto& l = State().unhandledListeners;
    l.erase(std::remove_if(l.begin(), l.end(), [&](auto& e) { return e.first == token; }), l.end());
}

int Log::UnhandledCount() {
    return State().unhandled;
}
void Log::ResetUnhandledCount() {
    State().unhandled = 0;
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    s.listeners.emplace_back(s.nextToken, std::move(listener));
    return s.nextToken++;
}

void Log::RemoveListener(int token) {
    auto& l = State().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [&](auto& e) { return e.first == token; }), l.end());
}

LogCapture::LogCapture()
    : token_(Log::AddListener([this](LogLevel level, std::string_view text) {
          lines_.push_back({level, std::string(text)});
      })) {
    // What was said once before the capture is said again while it listens.
    Log::ForgetSaid();
}

LogCapture::~LogCapture() {
    Log::RemoveListener(token_);
}

// The text must lie within a single message; a match across two captured lines is not found.
bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace engine
