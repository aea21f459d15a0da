#pragma once
// Opening files named on the command line for writing (logs, recorded input, end states,
// screenshots) without ever waiting on them: a FIFO that nothing reads would otherwise hold the
// game at start or at exit.

#include <cstdio>
#include <string>

namespace sky {

/// Opens `path` for writing ("w" semantics with `append` false, "a" with it true; `extraFlags`
/// are further open(2) flags such as O_NOFOLLOW). A FIFO with no reader is refused at once with
/// "it is a pipe that nothing reads"; other failures give strerror's text. Null on failure, with
/// the reason in `error`.
std::FILE* OpenOutputFile(const std::string& path, bool append, int extraFlags, std::string* error);

/// Writes `text` as the whole content of `path` through OpenOutputFile; false with the reason
/// in `error` when it cannot be opened or written.
bool WriteOutputFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace sky
