#pragma once
// A short report when the game crashes: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT the
// handler writes the signal, the faulting address (for a fault; the sender for a signal sent
// by a process), the version and a back-trace to <folder>/crash.txt, says so on stderr and
// lets the signal end the process as it would have. The next start moves the report to
// crash-<local time>.txt, mentions it once in the log and keeps the newest few.

#include <string>

namespace sky {

/// Name of the report a crash leaves in the reports' folder.
inline constexpr const char* kCrashReportName = "crash.txt";

/// Installs the handlers, which write to `folder` (once per process; a later call only changes
/// the folder and the version line). `versionLine` is written at the top of every report.
/// False when the handler cannot be installed.
bool InstallCrashHandler(const std::string& folder, const std::string& versionLine);

/// Takes over the report an earlier run left in `folder`: renames it to crash-<time>.txt,
/// logs a warning that names the signal and the file, and removes all but the newest `keep`
/// reports of that exact name form (by the time in their names). Returns the report's new
/// path, or "" when there was none.
std::string TakeOverCrashReport(const std::string& folder, int keep = 5);

/// Moves the reports kept in `oldFolder` (crash.txt and crash-<time>.txt, as this game names
/// them) into `folder`, where reports are kept now; once moved there is nothing left to move.
void MoveCrashReports(const std::string& oldFolder, const std::string& folder);

}  // namespace sky
