#include "system/CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/Log.h"

namespace sky {

namespace {

namespace fs = std::filesystem;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs is prepared beforehand: it may only make async-signal-safe calls.
char gReportPath[4096];
char gHeader[1024];
bool gInstalled = false;
alignas(16) char gAltStack[64 * 1024];

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

// write may take only part of the text, so the loop sends the rest from where it stopped. An error
// or a zero result gives up quietly.
void Put(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

// Digits without printf, which is not safe in a signal handler.
void PutNumber(int fd, unsigned long long value, unsigned base) {
    // Filled from the end: 11 in base 10 puts '1' at index 30, then at 29, and printing starts
    // there. Testing after the body lets 0 print as "0".
    char digits[32];
    int i = int(sizeof digits) - 1;
    digits[i] = '\0';
    do {
        digits[--i] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value && i > 0);
    Put(fd, digits + i);
}

extern "C" void OnCrashSignal(int signal, siginfo_t* info, void*) {
    int fd = open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Put(fd, gHeader);
        Put(fd, "signal: ");
        PutNumber(fd, unsigned(signal), 10);
        Put(fd, " (");
        Put(fd, SignalName(signal));
        Put(fd, ")\n");
        if (info && info->si_code <= 0) {
            // Sent by a process (kill, raise, abort), not raised by a fault: no address to show.
            if (info->si_pid == getpid()) {
                Put(fd, "sent by: the game itself (abort or raise)\n");
            } else {
                Put(fd, "sent by: process ");
                PutNumber(fd, static_cast<unsigned long long>(info->si_pid), 10);
                Put(fd, "\n");
            }
        } else if (info && info->si_code != SI_KERNEL && signal != SIGABRT) {
            Put(fd, "address: 0x");
            PutNumber(fd, reinterpret_cast<uintptr_t>(info->si_addr), 16);
            Put(fd, "\n");
        }
        Put(fd, "time: ");
        PutNumber(fd, static_cast<unsigned long long>(time(nullptr)), 10);
        Put(fd, " (seconds since 1970, UTC)\nback-trace:\n");
        void* frames[64];
        int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    Put(STDERR_FILENO, "skylift: crashed (");
    Put(STDERR_FILENO, SignalName(signal));
    Put(STDERR_FILENO, "); a report is in ");
    Put(STDERR_FILENO, fd >= 0 ? gReportPath : "(nowhere: its folder cannot be written)");
    Put(STDERR_FILENO, "\n");
    // The handler was reset to the default on entry; the signal, raised again, ends the process
    // as it would have without us (a core dump where the system keeps them).
    raise(signal);
}

bool CopyTo(char* out, size_t size, const std::string& text) {
    if (text.size() + 1 > size) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// The file clock may count from another epoch, so the file's age is carried over: written 90
// seconds ago becomes system time minus 90 seconds. Zero-padded fields, largest first, make stamps
// sort by time.
std::string LocalStamp(fs::file_time_type when) {
    auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        when - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// "11 (SIGSEGV)" from the report's signal line, "" when it has none.
std::string SignalOf(const fs::path& report) {
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("signal: ", 0) == 0) return line.substr(8);
    return "";
}

// A report as TakeOverCrashReport names it, "crash-YYYYMMDD-HHMMSS.txt" or with "-N" (N >= 2)
// before ".txt", and nothing else: other files of the player's that start with "crash-" stay.
// The key orders reports by the time in the name, then by N.
struct KeptReport {
    std::string name;
    std::string stamp;
    unsigned long number = 1;
};

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<KeptReport> ParseKeptReport(const std::string& name) {
    std::string_view rest(name);
    if (!rest.starts_with("crash-") || !rest.ends_with(".txt")) return std::nullopt;
    rest = rest.substr(6, rest.size() - 10);
    // YYYYMMDD-HHMMSS, then perhaps -N with N from 2 and no leading zero.
    if (rest.size() < 15 || !AllDigits(rest.substr(0, 8)) || rest[8] != '-' || !AllDigits(rest.substr(9, 6)))
        return std::nullopt;
    KeptReport report{name, std::string(rest.substr(0, 15))};
    if (rest.size() == 15) return report;
    const std::string_view number = rest.substr(16);
    if (rest[15] != '-' || !AllDigits(number) || number.size() > 9 || number[0] == '0') return std::nullopt;
    report.number = std::stoul(std::string(number));
    if (report.number < 2) return std::nullopt;
    return report;
}

// A free name for a report kept from `when`: crash-<stamp>.txt, or -2, -3 ... when taken.
fs::path KeptReportPath(const fs::path& folder, fs::file_time_type when) {
    const std::string stamp = LocalStamp(when);
    std::error_code ec;
    fs::path target = folder / ("crash-" + stamp + ".txt");
    for (int n = 2; fs::exists(target, ec); ++n)
        target = folder / ("crash-" + stamp + "-" + std::to_string(n) + ".txt");
    return target;
}

// A rename that also works across file systems (the data and the state folder may differ).
bool MoveFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::rename(from, to, ec);
    if (ec != std::errc::cross_device_link) return !ec;
    ec.clear();
    fs::copy_file(from, to, ec);
    if (ec) return false;
    fs::remove(from, ec);
    return true;
}

}  // namespace

bool InstallCrashHandler(const std::string& folder, const std::string& versionLine) {
    if (!CopyTo(gReportPath, sizeof gReportPath, (fs::path(folder) / kCrashReportName).string()) ||
        !CopyTo(gHeader, sizeof gHeader, "Skylift crash report\nversion: " + versionLine + "\n")) {
        LogWarning("crash reports are off: the path of their folder is too long");
        gReportPath[0] = '\0';
        return false;
    }
    if (gInstalled) return true;
    // The first back-trace loads the unwinder; doing it now keeps that out of the handler.
    void* frames[4];
    backtrace(frames, 4);
    // A stack of its own, so that a stack overflow is reported too.
    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        if (sigaction(s, &action, nullptr) != 0) {
            LogWarning("crash reports are off: the signal handler cannot be installed");
            return false;
        }
    gInstalled = true;
    return true;
}

std::string TakeOverCrashReport(const std::string& folderName, int keep) {
    std::error_code ec;
    const fs::path folder(folderName);
    const fs::path report = folder / kCrashReportName;
    std::string kept;
    if (fs::is_regular_file(report, ec)) {
        const fs::path target = KeptReportPath(folder, fs::last_write_time(report, ec));
        const std::string signal = SignalOf(report);
        fs::rename(report, target, ec);
        if (ec) {
            LogWarning("the previous run crashed; its report " + report.string() +
                       " cannot be moved: " + ec.message());
            return "";
        }
        kept = target.string();
        LogWarning("the previous run crashed" + (signal.empty() ? std::string() : " with signal " + signal) +
                   "; its report is kept in " + kept);
    }
    // The newest reports stay, by the time their names hold.
    std::vector<KeptReport> reports;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            if (auto parsed = ParseKeptReport(entry.path().filename().string())) reports.push_back(*parsed);
    std::sort(reports.begin(), reports.end(), [](const KeptReport& a, const KeptReport& b) {
        return std::tie(a.stamp, a.number) < std::tie(b.stamp, b.number);
    });
    for (size_t i = 0; i + size_t(std::max(keep, 0)) < reports.size(); ++i)
        fs::remove(folder / reports[i].name, ec);
    return kept;
}

void MoveCrashReports(const std::string& oldFolder, const std::string& folder) {
    std::error_code ec;
    const fs::path from(oldFolder), to(folder);
    if (from.empty() || to.empty() || fs::equivalent(from, to, ec)) return;
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && (name == kCrashReportName || ParseKeptReport(name)))
            found.push_back(entry.path());
    }
    if (found.empty()) return;
    fs::create_directories(to, ec);
    for (const fs::path& path : found) {
        const std::string name = path.filename().string();
        // An unread report stays unread (the next take-over mentions it), unless one is there already.
        fs::path target = to / name;
        if (fs::exists(target, ec)) target = KeptReportPath(to, fs::last_write_time(path, ec));
        if (!MoveFile(path, target, ec))
            LogWarning("the crash report " + path.string() + " cannot be moved to " + folder + ": " +
                       ec.message());
    }
    LogInfo("crash reports moved from " + oldFolder + " to " + folder);
}

}  // namespace sky
