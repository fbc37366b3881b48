#include "engine/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <vector>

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

    LogState() {
        logger = std::make_shared<spdlog::logger>(
            "flossrun", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::trace);
        logger->set_error_handler([this](const std::string& error) { sinkError = error; });
    }
};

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
    Write(LogLevel::Error, fmt::format("{}: {}", where, message));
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
      })) {}

LogCapture::~LogCapture() {
    Log::RemoveListener(token_);
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace engine
