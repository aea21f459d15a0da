#pragma once
// Log with information / warning / error levels, and a debug level for detail that is not
// printed unless asked for. Messages go to every registered sink:
// - the terminal (stderr): warnings and errors; information too after SetTerminalLevel(Info)
//   or with SKYLIFT_LOG=info in the environment, and debug lines with SKYLIFT_LOG=debug (or
//   SKYLIFT_LOG_DEBUG=1, or SetDebugLogging);
// - the files (SetLogFile, StartRunLog): information and above, debug lines only when those
//   are printed too;
// - captures: tests attach a LogCapture to read what was written (it records every line).
// Control characters and malformed UTF-8 in a message are escaped before any sink sees it
// ("\x1b", "\n"), so text from outside (an HTTP header, a file name) cannot drive the terminal
// or forge a line of its own.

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
/// An information message that says nothing to a player ("here iam"): captured and written
/// to files at the information level, printed on the terminal only with debug lines.
void LogNoise(std::string_view text);
void Log(LogLevel level, std::string_view text);

/// The text as every sink receives it: control characters (C0, DEL, C1) and bytes that are no
/// UTF-8 written as escapes ("\n", "\t", "\x1b", "\u009b"); everything else as it is.
std::string EscapeForLog(std::string_view text);

/// Writes every message to a file too (appends; "" stops). The file is opened without waiting
/// (a FIFO that nothing reads is refused). False with the reason in `error` when it cannot be.
bool SetLogFile(const std::string& path, std::string* error = nullptr);
/// The log of this run, kept with the logs of the runs before it: <folder>/skylift.log, the
/// earlier ones as skylift.1.log (the last run) up to skylift.<keep-1>.log; older ones go.
/// Creates the folder. A run log stops growing past a few megabytes. False with the reason.
bool StartRunLog(const std::string& folder, int keep, std::string* error = nullptr);
/// Closes the run log (the files stay).
void StopRunLog();
/// Turns the stderr output on or off (tests keep it quiet).
void SetLogToStderr(bool on);
/// The least level printed on stderr: Warning by default (see the top of this file).
void SetTerminalLevel(LogLevel least);
LogLevel TerminalLevel();
/// Prints debug lines to stderr and the log files too.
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
    friend void WriteLog(LogLevel, bool, std::string_view);
    void Add(LogLevel level, std::string_view text);
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

}  // namespace sky
