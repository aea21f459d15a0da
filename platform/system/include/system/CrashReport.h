#pragma once
// A short report when the game crashes: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT the
// handler writes the signal, the version and a back-trace to <data folder>/crash.txt, says so
// on stderr and lets the signal end the process as it would have. The next start moves the
// report to crash-<local time>.txt, mentions it once in the log and keeps the newest few.

#include <string>

namespace sky {

/// Name of the report a crash leaves in the data folder.
inline constexpr const char* kCrashReportName = "crash.txt";

/// Installs the handlers (once per process; a later call only changes the folder and the
/// version line). `versionLine` is written at the top of every report. False when the handler
/// cannot be installed.
bool InstallCrashHandler(const std::string& dataDir, const std::string& versionLine);

/// Takes over the report an earlier run left in `dataDir`: renames it to crash-<time>.txt,
/// logs a warning that names the signal and the file, and removes all but the newest `keep`
/// such reports. Returns the report's new path, or "" when there was none.
std::string TakeOverCrashReport(const std::string& dataDir, int keep = 5);

}  // namespace sky
