/*
 * Escapes each message once and hands the result to the sinks that want it: stderr, an appended
 * file, a size-limited run log and the attached captures. The level functions all end in WriteLog,
 * which filters by rank and writes while it holds the mutex of the single LogState. The setters,
 * StartRunLog, StopRunLog and the LogCapture constructor and destructor change that state under
 * the same mutex, so a sink is not closed or detached while a line is going out. That mutex is not
 * recursive, so code running under it must not log.
 */
#include "core/Log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/OutputFile.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// A run log that grows past this stops (a long session repeating a warning would fill the disk).
constexpr long kRunLogLimit = 8L << 20;
constexpr const char* kRunLogName = "skylift";

// LogLevel declares Debug last, so its enum values do not run in order of severity. Comparisons go
// through this rank instead, which puts Debug below Info.
int Rank(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return 0;
        case LogLevel::Info:
            return 1;
        case LogLevel::Warning:
            return 2;
        case LogLevel::Error:
            return 3;
    }
    // A value outside the enum ranks as an error, so the level filters do not drop it.
    return 3;
}

bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

struct LogState {
    std::mutex mutex;
    // Not owned: each capture adds and removes its own address.
    std::vector<LogCapture*> captures;
    std::FILE* file = nullptr;    ///< --log
    std::FILE* runLog = nullptr;  ///< the state folder's skylift.log
    long runLogBytes = 0;
    bool toStderr = true;
    bool debug = EnvIs("SKYLIFT_LOG", "debug") || EnvIs("SKYLIFT_LOG_DEBUG", "1");
    /// The least level on stderr while debug lines are off.
    LogLevel terminal = EnvIs("SKYLIFT_LOG", "info") ? LogLevel::Info : LogLevel::Warning;
};

LogState& State() {
    // Built on the first call, so logging works during static initialisation too; the environment
    // variables are read at that moment only.
    static LogState state;
    return state;
}

void AppendEscape(std::string& out, const char* form, unsigned value) {
    char code[8];
    std::snprintf(code, sizeof code, form, value);
    out += code;
}

// Length of the well-formed UTF-8 sequence at s[i] (shortest form, no surrogates), 0 if none.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // Leads 0xc0 and 0xc1 are left out because they could only begin overlong forms, and leads
    // above 0xf4 because they would pass U+10FFFF.
    size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
    if (c == 0xe0 && byte(i + 1) < 0xa0) return 0;   // overlong
    if (c == 0xed && byte(i + 1) >= 0xa0) return 0;  // surrogate
    if (c == 0xf0 && byte(i + 1) < 0x90) return 0;   // overlong
    if (c == 0xf4 && byte(i + 1) >= 0x90) return 0;  // past U+10FFFF
    return n;
}

void WriteLine(std::FILE* f, LogLevel level, std::string_view text) {
    // The view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(f, "[%s] %.*s\n", LogLevelName(level), int(text.size()), text.data());
    // Flushed line by line, so the last messages are not left in the stdio buffer if the process
    // aborts.
    std::fflush(f);
}

std::string RunLogPath(const fs::path& folder, int index) {
    return (folder / (index == 0 ? std::string(kRunLogName) + ".log"
                                 : std::string(kRunLogName) + "." + std::to_string(index) + ".log"))
        .string();
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Debug:
            return "debug";
    }
    return "?";
}

std::string EscapeForLog(std::string_view s) {
    const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7f;
    });
    if (plain) return std::string(s);
    std::string out;
    out.reserve(s.size() + 16);
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
            ++i;
        } else if (c < 0x80) {
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    AppendEscape(out, "\\x%02x", c);
            }
            ++i;
        } else if (size_t n = Utf8Length(s, i); n == 0) {
            // Only the one bad byte is consumed, so a well-formed sequence right after it is still
            // recognised.
            AppendEscape(out, "\\x%02x", c);
            ++i;
        } else if (c == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0) {
            AppendEscape(out, "\\u%04x", static_cast<unsigned char>(s[i + 1]));  // C1: U+0080..U+009F
            i += 2;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

void WriteLog(LogLevel level, bool noise, std::string_view raw) {
    const std::string text = EscapeForLog(raw);
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const int rank = Rank(level);
    const int fileLeast = s.debug ? Rank(LogLevel::Debug) : Rank(LogLevel::Info);
    const int terminalLeast = s.debug ? Rank(LogLevel::Debug) : Rank(s.terminal);
    // Noise ignores its rank here and follows the debug switch alone; for the files below it
    // counts as ordinary information.
    if (s.toStderr && (noise ? s.debug : rank >= terminalLeast)) WriteLine(stderr, level, text);
    if (rank >= fileLeast) {
        if (s.file) WriteLine(s.file, level, text);
        if (s.runLog) {
            // The 12 covers the level tag and the newline, at most 11 bytes for "[warning] " plus
            // "\n", so the count errs slightly high.
            s.runLogBytes += long(text.size()) + 12;
            if (s.runLogBytes <= kRunLogLimit) {
                WriteLine(s.runLog, level, text);
            } else {
                // The line that would cross the limit is replaced by this notice. With runLog null
                // afterwards, later messages skip the run log until StartRunLog sets a new one.
                WriteLine(s.runLog, LogLevel::Warning,
                          "the log of this run is cut here: it has grown too long");
                std::fclose(s.runLog);
                s.runLog = nullptr;
            }
        }
    }
    // Captures are not filtered by level. Add takes the capture's own mutex inside the state
    // mutex; keep that order, since the reverse could deadlock.
    for (LogCapture* c : s.captures) c->Add(level, text);
}

void Log(LogLevel level, std::string_view text) { WriteLog(level, false, text); }
void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Log(LogLevel::Warning, text); }
void LogError(std::string_view text) { Log(LogLevel::Error, text); }
void LogDebug(std::string_view text) { Log(LogLevel::Debug, text); }
void LogNoise(std::string_view text) { WriteLog(LogLevel::Info, true, text); }

bool SetLogFile(const std::string& path, std::string* error) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is opened, so a failed open leaves no log file at
    // all.
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = OpenOutputFile(path, true, 0, error);
    return s.file != nullptr;
}

bool StartRunLog(const std::string& folder, int keep, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    // The oldest goes, the others move up one place; the new log starts empty.
    keep = std::max(keep, 1);
    // Errors while shifting are ignored, because on early runs some of the numbered files do not
    // exist yet.
    fs::remove(RunLogPath(folder, keep - 1), ec);
    // Runs from the highest index down so that no log is overwritten before it has moved. With
    // keep = 3, skylift.2.log is removed, then 1 becomes 2 and the plain log becomes 1; with keep
    // = 1 the loop does not run.
    for (int i = keep - 2; i >= 0; --i) fs::rename(RunLogPath(folder, i), RunLogPath(folder, i + 1), ec);
    // O_NOFOLLOW makes the open fail if the log's name is a symbolic link. On failure the state is
    // untouched, so a run log already open stays in use.
    std::FILE* f = OpenOutputFile(RunLogPath(folder, 0), false, O_NOFOLLOW, error);
    if (!f) return false;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
    std::fprintf(f, "# skylift run started %s\n", stamp);
    std::fflush(f);
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.runLog) std::fclose(s.runLog);
    s.runLog = f;
    s.runLogBytes = 0;
    return true;
}

void StopRunLog() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.runLog) std::fclose(s.runLog);
    s.runLog = nullptr;
}

void SetLogToStderr(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

void SetTerminalLevel(LogLevel least) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.terminal = least;
}

LogLevel TerminalLevel() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // While debug is on it overrides the stored level, which applies again once debug is turned
    // off.
    return s.debug ? LogLevel::Debug : s.terminal;
}

void SetDebugLogging(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.debug = on;
}

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The address is registered, so the object must stay where it is; this is why copying is
    // deleted.
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& s = State();
    // Waits for a WriteLog in progress, so Add is not called on a capture that is being destroyed.
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(text)});
}

std::vector<LogEntry> LogCapture::Entries() const {
    // Returns a copy, so the caller can walk it while other threads go on logging.
    std::lock_guard lock(mutex_);
    return entries_;
}

bool LogCapture::Has(std::string_view text) const {
    std::lock_guard lock(mutex_);
    // Entries hold the escaped text: a message logged with a newline matches only when the
    // argument spells it as a backslash and an n.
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
    return size_t(
        std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    // The capture stays registered and goes on recording.
    entries_.clear();
}

}  // namespace sky
