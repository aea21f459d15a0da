/*
 * Sends each message to stderr, an optional file and the attached captures, all under one
 * process-wide mutex. A capture registers itself on construction and removes itself on destruction
 * under that same mutex, so no message reaches one that is already gone. Its entries have a mutex
 * of their own, which logging takes after the global one.
 */
#include "core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sky {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::FILE* file = nullptr;
    bool toStderr = true;
    // The environment is read once, when the state is first used; SetDebugLogging replaces the
    // value after that.
    bool debug = [] {
        const char* on = std::getenv("SKYLIFT_LOG_DEBUG");
        return on && std::strcmp(on, "1") == 0;
    }();
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Debug: return "debug";
    }
    return "?";
}

void Log(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Held until the captures have been served. The mutex is not recursive, so nothing called
    // below may log.
    std::lock_guard lock(s.mutex);
    const bool print = level != LogLevel::Debug || s.debug;
    if (print && s.toStderr)
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(text.size()), text.data());
    if (print && s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level), int(text.size()), text.data());
        // Flushed per line so that a message written just before an abort, as in AssertFailed, is
        // not left in the buffer.
        std::fflush(s.file);
    }
    for (LogCapture* c : s.captures) c->Add(level, text);
}

void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Log(LogLevel::Warning, text); }
void LogError(std::string_view text) { Log(LogLevel::Error, text); }
void LogDebug(std::string_view text) { Log(LogLevel::Debug, text); }

bool SetLogFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The earlier file is closed first, so a failed open leaves file output off instead of going
    // back to it.
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void SetLogToStderr(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

void SetDebugLogging(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.debug = on;
}

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(text)});
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so later messages do not change the caller's list.
    return entries_;
}

bool LogCapture::Has(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; });
}

bool LogCapture::HasContaining(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return size_t(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace sky
