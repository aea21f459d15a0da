/*
 * Turns a fatal signal into a text report and files it away at the next start. InstallCrashHandler
 * fills fixed global buffers with the report's path and header, then registers OnCrashSignal,
 * which only reads them, since allocating or locking inside a handler could hang.
 * TakeOverCrashReport is ordinary code for a later run; call it before another crash can truncate
 * the report.
 */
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
    // O_TRUNC drops a report still waiting under this name. The empty path left by a failed
    // InstallCrashHandler makes open fail, and then only the stderr lines appear.
    int fd = open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Put(fd, gHeader);
        Put(fd, "signal: ");
        PutNumber(fd, unsigned(signal), 10);
        Put(fd, " (");
        Put(fd, SignalName(signal));
        Put(fd, ")\n");
        if ((signal == SIGSEGV || signal == SIGBUS) && info) {
            Put(fd, "address: 0x");
            PutNumber(fd, reinterpret_cast<uintptr_t>(info->si_addr), 16);
            Put(fd, "\n");
        }
        Put(fd, "time: ");
        PutNumber(fd, static_cast<unsigned long long>(time(nullptr)), 10);
        Put(fd, " (seconds since 1970, UTC)\nback-trace:\n");
        void* frames[64];
        int count = backtrace(frames, 64);
        // Writes straight to the descriptor; backtrace_symbols would call malloc, whose heap may
        // be what just broke.
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    Put(STDERR_FILENO, "skylift: crashed (");
    Put(STDERR_FILENO, SignalName(signal));
    Put(STDERR_FILENO, "); a report is in ");
    Put(STDERR_FILENO, fd >= 0 ? gReportPath : "(nowhere: the data folder cannot be written)");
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

// Longer than 10 means at least one character between "crash-" and ".txt". The fresh crash.txt has
// no dash, so it is not counted.
bool IsKeptReport(const std::string& name) {
    return name.size() > 10 && name.rfind("crash-", 0) == 0 && name.ends_with(".txt");
}

}  // namespace

// The buffers are filled before the gInstalled test, which is how a later call changes folder and
// version while the handlers stay in place.
bool InstallCrashHandler(const std::string& dataDir, const std::string& versionLine) {
    if (!CopyTo(gReportPath, sizeof gReportPath, (fs::path(dataDir) / kCrashReportName).string()) ||
        !CopyTo(gHeader, sizeof gHeader, "Skylift crash report\nversion: " + versionLine + "\n")) {
        LogWarning("crash reports are off: the data folder's path is too long");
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
    // SA_ONSTACK makes the handler use the stack set above. SA_RESETHAND restores the default
    // action on entry; without it the final raise would run the handler again instead of ending
    // the process.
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

std::string TakeOverCrashReport(const std::string& dataDir, int keep) {
    std::error_code ec;
    const fs::path folder(dataDir);
    const fs::path report = folder / kCrashReportName;
    std::string kept;
    if (fs::is_regular_file(report, ec)) {
        const std::string stamp = LocalStamp(fs::last_write_time(report, ec));
        fs::path target = folder / ("crash-" + stamp + ".txt");
        // rename would silently replace an existing file, so a taken name gets -2, then -3.
        for (int n = 2; fs::exists(target, ec); ++n)
            target = folder / ("crash-" + stamp + "-" + std::to_string(n) + ".txt");
        const std::string signal = SignalOf(report);
        fs::rename(report, target, ec);
        if (ec) {
            LogWarning("the previous run crashed; its report " + report.string() + " cannot be moved: " + ec.message());
            return "";
        }
        kept = target.string();
        LogWarning("the previous run crashed" + (signal.empty() ? std::string() : " with signal " + signal) +
                   "; its report is kept in " + kept);
    }
    // The newest reports stay; names hold the time, so they sort by it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && IsKeptReport(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // With 7 names and keep 5, i = 0 and 1 pass (5 and 6 are below 7), so the first two go.
    // Subtracting keep from the unsigned size instead would wrap when fewer names exist.
    for (size_t i = 0; i + size_t(std::max(keep, 0)) < names.size(); ++i) fs::remove(folder / names[i], ec);
    return kept;
}

}  // namespace sky
