#pragma once
// Log with information / warning / error levels, and a debug level for detail that is not
// printed unless asked for (SetDebugLogging, or SKYLIFT_LOG_DEBUG=1 in the environment).
// Messages go to every registered sink; by default to stderr. Tests attach a LogCapture to
// read what was written (it records debug lines too).

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class LogLevel { Info, Warning, Error, Debug };

/// Text of a level: "info", "warning", "error", "debug".
const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
/// Detail for developers: only captured unless debug logging is on.
void LogDebug(std::string_view text);
void Log(LogLevel level, std::string_view text);

/// Writes every message to a file too (appends; "" stops). Returns false if it cannot open.
bool SetLogFile(const std::string& path);
/// Turns the default stderr output on or off (tests keep it quiet).
void SetLogToStderr(bool on);
/// Prints debug lines to stderr and the log file too.
void SetDebugLogging(bool on);

/// Records every message written while it lives. Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    /// True when some message of any level equals text exactly.
    bool Has(std::string_view text) const;
    /// True when some message of that level contains the fragment.
    bool HasContaining(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    friend void Log(LogLevel, std::string_view);
    void Add(LogLevel level, std::string_view text);
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

}  // namespace sky
