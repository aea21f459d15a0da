/*
 * Works out where screenshots go from environment variables and the user-dirs.dirs file, then
 * builds file names that are not yet taken. PicturesFolder tries its sources in order and returns
 * the first usable one, without checking that the folder exists. Nothing here creates a folder or
 * a file.
 */
#include "system/PicturesFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sky {

namespace {

namespace fs = std::filesystem;

// An unset variable reads as "", since a std::string must not be built from null.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: "$HOME/..." or an absolute path, in
// double quotes; "" when the file has no usable line.
std::string FromUserDirs(const std::string& file, const std::string& home) {
    // If the file cannot be opened, the loop below never runs and the result is "".
    std::ifstream in(file);
    std::string line, found;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        // 17 is the length of "XDG_PICTURES_DIR="; a line commented out with '#' does not match.
        if (start == std::string::npos || line.compare(start, 17, "XDG_PICTURES_DIR=") != 0) continue;
        std::string value = line.substr(start + 17);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        // The size test keeps a lone quote, both front and back at once, from making size() - 2
        // wrap around.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        // With home "/home/me", "$HOME/Pics" becomes "/home/me/Pics"; "$HOMES/Pics" is not
        // expanded and is skipped as relative.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            value = home.empty() ? "" : home + value.substr(5);
        else if (value.empty() || value.front() != '/')
            continue;
        found = value;  // the last line wins, as for the shell that reads the file
    }
    // A pictures folder set to the home folder itself means "none".
    if (!found.empty() && fs::path(found).lexically_normal() == fs::path(home + "/").lexically_normal())
        return "";
    return found;
}

}  // namespace

std::string PicturesFolder() {
    const std::string direct = Env("XDG_PICTURES_DIR");
    if (!direct.empty() && direct.front() == '/') return direct;
    const std::string home = Env("HOME");
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home.empty() ? "" : home + "/.config";
    if (!config.empty())
        if (std::string fromFile = FromUserDirs(config + "/user-dirs.dirs", home); !fromFile.empty())
            return fromFile;
    return home.empty() ? "" : home + "/Pictures";
}

std::string ScreenshotPath(const std::string& folder, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    const fs::path base = fs::path(folder) / (std::string("skylift-") + stamp);
    std::error_code ec;
    fs::path path = base.string() + ".png";
    // The name is not reserved: until the file is written, a second call within the same second
    // returns the same path.
    for (int n = 2; fs::exists(path, ec); ++n) path = base.string() + "-" + std::to_string(n) + ".png";
    return path.string();
}

std::string ShortenHome(const std::string& path) {
    const std::string home = Env("HOME");
    // The character after the prefix must be '/', so with home "/home/me" the path "/home/merry"
    // stays as it is.
    if (home.size() > 1 && path.rfind(home, 0) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

}  // namespace sky
