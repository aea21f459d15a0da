// The browser build: a crash stops the page and the browser's console shows it, so there is
// no handler to install and no report left behind to take over or move.
#include "system/CrashReport.h"

namespace sky {

bool InstallCrashHandler(const std::string&, const std::string&) { return false; }

std::string TakeOverCrashReport(const std::string&, int) { return ""; }

void MoveCrashReports(const std::string&, const std::string&) {}

}  // namespace sky
