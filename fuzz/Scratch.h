#pragma once
// A scratch folder for a fuzz target's files, on a RAM disk where there is one (every run
// writes a few small files), removed when the target exits.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::filesystem::path MakeScratchDir(const std::string& name) {
    namespace fs = std::filesystem;
    static fs::path made;
    std::error_code error;
    fs::path base = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                        ? fs::path("/dev/shm")
                        : fs::temp_directory_path();
    std::string pattern = (base / ("skylift-fuzz-" + name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    made = pattern;
    std::atexit([] {
        std::error_code e;
        fs::remove_all(made, e);
    });
    return made;
}

}  // namespace fuzz
