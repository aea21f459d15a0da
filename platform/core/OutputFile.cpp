#include "core/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sky {

std::FILE* OpenOutputFile(const std::string& path, bool append, int extraFlags, std::string* error) {
    // Without O_NONBLOCK, opening a FIFO for writing waits for a reader; with it, a FIFO nobody
    // reads answers ENXIO at once. Writes then block as usual.
    const int mode = append ? O_APPEND : O_TRUNC;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | mode | extraFlags, 0644);
    if (fd < 0) {
        if (error) *error = errno == ENXIO ? "it is a pipe that nothing reads" : std::strerror(errno);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, append ? "a" : "w");
    if (!f) {
        if (error) *error = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

bool WriteOutputFile(const std::string& path, const std::string& text, std::string* error) {
    std::FILE* f = OpenOutputFile(path, false, 0, error);
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    if (error) *error = std::strerror(written ? errno : writeErrno);
    return false;
}

}  // namespace sky
