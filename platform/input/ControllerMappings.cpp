#include "input/ControllerMappings.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/Log.h"

namespace sky {

namespace {

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// The first part of a mappings file that is too long, handed to SDL instead of the file; it goes
// when the game ends.
struct CutCopy {
    std::string path;
    ~CutCopy() { Remove(); }
    void Remove() {
        if (!path.empty()) ::unlink(path.c_str());
        path.clear();
    }
};
CutCopy& TheCutCopy() {
    static CutCopy copy;
    return copy;
}

// Writes text to a new private file in the temporary folder; its path, or "" with the reason.
std::string WriteCutCopy(const std::string& text, std::string* problem) {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "skylift-gamecontrollerdb-XXXXXX").string();
    if (ec) pattern = "/tmp/skylift-gamecontrollerdb-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return *problem = ErrnoText(errno), "";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *problem = ErrnoText(errno);
            ::close(fd);
            ::unlink(pattern.c_str());
            return "";
        }
        done += size_t(n);
    }
    ::close(fd);
    return pattern;
}

}  // namespace

std::string UseControllerMappings(const std::string& dataDir) {
    // A file the user named wins (not a cut copy of ours named earlier); SDL reads it on its own.
    if (const char* named = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
        named && *named && named != TheCutCopy().path) {
        LogInfo(std::string("controller mappings from ") + named + " (SDL_GAMECONTROLLERCONFIG_FILE)");
        return named;
    }
    TheCutCopy().Remove();
    if (dataDir.empty()) return "";
    const std::string path = (std::filesystem::path(dataDir) / kControllerMappingsName).string();

    // Non-blocking, so that a FIFO at the path cannot hold up the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            LogWarning("controller mappings: cannot read " + path + " (" + ErrnoText(errno) + "); skipped");
        return "";
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        LogWarning("controller mappings: " + path + " is not a regular file; skipped");
        ::close(fd);
        return "";
    }
    // SDL reads the whole file into memory and adds its mappings one by one, each after a
    // search of those it has: a huge file stalls the start. Read at most so much of it.
    std::string text(kMaxControllerMappingsBytes + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            LogWarning("controller mappings: cannot read " + path + " (" + ErrnoText(errno) + "); skipped");
            ::close(fd);
            return "";
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    text.resize(got);

    // Whole lines only, up to both limits (a last line without its end of line counts when the
    // whole file was read).
    size_t end = 0, lines = 0;
    while (end < text.size() && lines < kMaxControllerMappingsLines) {
        const size_t newline = text.find('\n', end);
        const size_t next = newline == std::string::npos ? text.size() : newline + 1;
        if (next > kMaxControllerMappingsBytes) break;
        end = next;
        ++lines;
    }
    std::string use = path;
    if (end < text.size()) {
        if (end == 0) {
            LogWarning("controller mappings: " + path + " has no line SDL could read in its first " +
                       std::to_string(kMaxControllerMappingsBytes >> 20) + " MiB; skipped");
            return "";
        }
        std::string problem;
        use = WriteCutCopy(text.substr(0, end), &problem);
        if (use.empty()) {
            LogWarning("controller mappings: " + path + " is too long and its first part cannot be kept (" +
                       problem + "); skipped");
            return "";
        }
        TheCutCopy().path = use;
        LogWarning("controller mappings: " + path + " is longer than " +
                   std::to_string(kMaxControllerMappingsBytes >> 20) + " MiB or " +
                   std::to_string(kMaxControllerMappingsLines) + " lines; only its first " +
                   std::to_string(lines) + " lines are read");
    }
    SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLERCONFIG_FILE, use.c_str(), SDL_HINT_NORMAL);
    LogInfo("controller mappings from " + path);
    return use;
}

}  // namespace sky
