#include "store/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "Persist.h"
#include "core/Log.h"

namespace sky {

// FNV-1a 64 of the compact payload text, named so a reader of the file knows what it is.
std::string SettingsChecksum(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char out[32];
    std::snprintf(out, sizeof out, "fnv1a64:%016llx", static_cast<unsigned long long>(hash));
    return out;
}

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Entries = std::map<std::string, std::variant<int, std::string>, std::less<>>;

constexpr const char* kMainName = "settings.json";
constexpr const char* kBackupName = "settings.json.bak";
constexpr const char* kTempName = "settings.json.tmp";
constexpr const char* kBackupTempName = "settings.json.bak.tmp";
constexpr const char* kLockName = "settings.lock";
// Settings are a handful of keys; anything near this size is damage, not data.
constexpr size_t kMaxFileBytes = size_t(1) << 20;
constexpr int kFormatVersion = 1;
constexpr int kMaxDepth = 4;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// The JSON writer refuses invalid UTF-8, so keys and strings are cleaned on the way in; otherwise one
// bad string would make every later save fail.
std::string ValidUtf8(const std::string& text) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) return text;
    try {
        Json(text).dump();
        return text;
    } catch (const Json::type_error&) {
        return Json::parse(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace))
            .get<std::string>();
    }
}

enum class FileState { Absent, Valid, Damaged, Unreadable };

struct LoadedFile {
    FileState state = FileState::Absent;
    std::string text;
    std::string problem;
    Entries entries;
    /// Unreadable because of what stands at the path (a directory, a FIFO, a file we may not
    /// read), not because of a passing failure: it can be moved aside like a damaged file.
    bool inTheWay = false;
};

// Checks and decodes a settings file; on failure says why in problem.
bool Decode(const std::string& text, Entries& entries, std::string& problem) {
    // Our files nest two levels deep. Deeper input is dropped while parsing: printing it again for the
    // checksum would recurse once per level and could overflow the stack.
    bool tooDeep = false;
    Json::parser_callback_t limitDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    Json root = Json::parse(text, limitDepth, /*allow_exceptions=*/false);
    if (tooDeep) return problem = "nested too deeply", false;
    if (root.is_discarded()) return problem = "not valid JSON", false;
    if (!root.is_object()) return problem = "not a settings object", false;
    auto checksum = root.find("checksum");
    if (checksum == root.end() || !checksum->is_string()) return problem = "no checksum", false;
    std::string expected = checksum->get<std::string>();
    root.erase(checksum);
    if (SettingsChecksum(root.dump()) != expected) return problem = "checksum mismatch", false;
    auto version = root.find("version");
    if (version == root.end() || *version != kFormatVersion) return problem = "unknown format version", false;
    auto list = root.find("entries");
    if (list == root.end() || !list->is_object()) return problem = "no entries", false;
    for (const auto& [key, value] : list->items()) {
        if (value.is_string()) {
            entries[key] = value.get<std::string>();
        } else if (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(INT_MAX)) {
            entries[key] = int(value.get<uint64_t>());
        } else if (value.is_number_integer() && !value.is_number_unsigned() &&
                   value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX) {
            entries[key] = int(value.get<int64_t>());
        } else {
            return problem = "entry '" + key + "' is neither an int nor a string", false;
        }
    }
    return true;
}

LoadedFile Load(const std::string& path) {
    LoadedFile file;
    // Non-blocking so a FIFO at the path cannot hang the game at start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return file;
        file.state = FileState::Unreadable;
        file.problem = ErrnoText(errno);
        file.inTheWay =
            errno == EACCES || errno == EPERM || errno == EISDIR || errno == ELOOP || errno == ENXIO;
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.state = FileState::Unreadable;
        file.problem = ErrnoText(errno);
        ::close(fd);
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.state = FileState::Unreadable;
        file.problem = S_ISDIR(info.st_mode) ? "it is a directory" : "not a regular file";
        file.inTheWay = true;
        ::close(fd);
        return file;
    }
    file.state = FileState::Damaged;
    if (size_t(info.st_size) > kMaxFileBytes) {
        file.problem = "larger than 1 MiB";
        ::close(fd);
        return file;
    }
    // Read one byte past the limit so a file that grew since fstat is still caught.
    std::string text(kMaxFileBytes + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.state = FileState::Unreadable;
            file.problem = ErrnoText(errno);
            ::close(fd);
            return file;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > kMaxFileBytes) {
        file.problem = "larger than 1 MiB";
        return file;
    }
    text.resize(got);
    if (Decode(text, file.entries, file.problem)) {
        file.state = FileState::Valid;
        file.text = std::move(text);
    } else {
        file.entries.clear();
    }
    return file;
}

std::string Encode(const Entries& entries) {
    Json root = Json::object();
    root["version"] = kFormatVersion;
    Json& list = root["entries"] = Json::object();
    for (const auto& [key, value] : entries) {
        if (const int* number = std::get_if<int>(&value)) {
            list[key] = *number;
        } else {
            list[key] = std::get<std::string>(value);
        }
    }
    root["checksum"] = SettingsChecksum(root.dump());
    return root.dump(2) + "\n";
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += size_t(n);
    }
    return true;
}

bool ClearTempPath(const std::string& path, std::string& problem);

// Writes a new file and makes its contents durable before it is renamed anywhere. The path is
// one of our temporary ones, cleared first; the file is made anew (never through a link, never
// a FIFO that would wait for a reader).
bool WriteDurably(const std::string& path, const std::string& text, std::string& problem) {
    if (!ClearTempPath(path, problem)) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return problem = ErrnoText(errno), false;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) ok = false, error = errno;
    if (!ok) {
        problem = ErrnoText(error);
        ::unlink(path.c_str());
    }
    return ok;
}

bool SyncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Renames a bad file out of the way, keeping it for inspection. Returns the new path, or "".
std::string SetAside(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".damaged-" + stamp;
    for (int i = 1; i < 1000; ++i) {
        std::string target = i == 1 ? base : base + "-" + std::to_string(i);
        struct stat info {};
        if (::lstat(target.c_str(), &info) == 0) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) return target;
        return "";
    }
    return "";
}

// Makes way at one of our temporary paths: a leftover of a save that was cut short is removed;
// whatever else stands there (a directory, a FIFO, a link, a file this session may not write)
// is moved aside like a damaged file, so that saving goes on. False with the reason when the
// path stays blocked.
bool ClearTempPath(const std::string& path, std::string& problem) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        return problem = ErrnoText(errno), false;
    }
    if (S_ISREG(info.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) {
        if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
        return problem = ErrnoText(errno), false;
    }
    const char* what = S_ISDIR(info.st_mode)    ? "a directory"
                       : S_ISFIFO(info.st_mode) ? "a FIFO"
                       : S_ISLNK(info.st_mode)  ? "a link"
                       : S_ISREG(info.st_mode)  ? "a file that may not be written"
                                                : "something that is not a file";
    std::string aside = SetAside(path);
    if (aside.empty())
        return problem = std::string(what) + " stands at " + path + ": " + ErrnoText(errno), false;
    LogError("Settings path " + path + " was taken by " + what + "; moved it aside as " + aside);
    return true;
}

// Renames a new file into place; a directory that took the place meanwhile is moved aside
// first (a file is simply replaced).
bool RenameOver(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EISDIR && errno != ENOTEMPTY && errno != EEXIST) return false;
    std::string aside = SetAside(to);
    if (aside.empty()) return errno = EISDIR, false;
    LogError("Settings path " + to + " was taken by a directory; moved it aside as " + aside);
    return ::rename(from.c_str(), to.c_str()) == 0;
}

const char* EnvOrNull(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::string DefaultDataDir() {
    if (const char* dir = EnvOrNull("SKYLIFT_DATA_DIR")) return dir;
    // Relative XDG paths are invalid and must be ignored.
    if (const char* xdg = EnvOrNull("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/skylift";
    std::string home;
    if (const char* env = EnvOrNull("HOME")) {
        home = env;
    } else {
        // No HOME (started from a bare service environment): ask the user database.
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    return home.empty() ? ".skylift" : home + "/.local/share/skylift";
}

SettingsStore& SettingsStore::Get() {
    // Never destroyed: the app closes it explicitly, and a static destructor could run after the log
    // it writes to is gone.
    static SettingsStore* store = new SettingsStore;
    return *store;
}

SettingsStore::~SettingsStore() { Close(); }

int SettingsStore::GetInt(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(ValidUtf8(key));
    if (it == entries_.end()) return 0;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : 0;
}

std::string SettingsStore::GetString(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(ValidUtf8(key));
    if (it == entries_.end()) return "";
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : "";
}

void SettingsStore::SetInt(const std::string& key, int value) { SetValue(key, value); }

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    std::string clean = ValidUtf8(value);
    if (clean != value)
        LogWarning("Setting '" + ValidUtf8(key) + "' had invalid UTF-8; stored with replacements");
    SetValue(key, std::move(clean));
}

void SettingsStore::SetValue(const std::string& key, Value value) {
    std::string cleanKey = ValidUtf8(key);
    std::lock_guard lock(mutex_);
    auto it = entries_.find(cleanKey);
    if (it != entries_.end() && it->second == value) return;
    entries_[cleanKey] = std::move(value);
    dirty_ = true;
    ++revision_;
}

bool SettingsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return entries_.count(ValidUtf8(key)) > 0;
}

std::vector<std::string> SettingsStore::Keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& [key, value] : entries_) keys.push_back(key);
    return keys;
}

void SettingsStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (entries_.erase(ValidUtf8(key)) > 0) {
        dirty_ = true;
        ++revision_;
    }
}

void SettingsStore::Flush() {
    std::lock_guard lock(mutex_);
    FlushLocked();
}

bool SettingsStore::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool SettingsStore::Writable() const {
    std::lock_guard lock(mutex_);
    return writable_;
}

bool SettingsStore::LastFlushOk() const {
    std::lock_guard lock(mutex_);
    return lastFlushOk_;
}

std::string SettingsStore::SaveProblem() const {
    std::lock_guard lock(mutex_);
    return open_ ? saveProblem_ : "";
}

std::string SettingsStore::Path(const char* name) const { return (fs::path(dir_) / name).string(); }

bool SettingsStore::AcquireLock() {
    // Read-only descriptor: flock does not need write access, and an open-for-write file would stop
    // the folder's file system from being remounted read-only.
    std::string path = Path(kLockName);
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A lock file that is there already may still be opened where none may be made.
        const int createError = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Its absence is no news: the reason it could not be made is (a read-only folder).
            const int error = errno == ENOENT ? createError : errno;
            saveProblem_ = "the folder " + dir_ + " cannot be written (" + ErrnoText(error) + ")";
            LogError("Cannot create settings lock " + path + ": " + ErrnoText(error) +
                     "; settings will not be saved this session");
            return false;
        }
    }
    // flock locks belong to the open file description, so a second Open() conflicts even inside
    // the same process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        saveProblem_ = error == EWOULDBLOCK
                           ? "another Skylift that is running uses the folder " + dir_
                           : "the folder " + dir_ + " cannot be locked (" + ErrnoText(error) + ")";
        if (error == EWOULDBLOCK) {
            LogWarning("Settings in " + dir_ +
                       " are in use by another running instance of the game; this session reads them but "
                       "will not save changes");
        } else {
            LogError("Cannot lock settings " + path + ": " + ErrnoText(error) +
                     "; settings will not be saved this session");
        }
        return false;
    }
    lockFd_ = fd;
    return true;
}

void SettingsStore::ReleaseLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

bool SettingsStore::Open(const std::string& dir) {
    Close();
    std::lock_guard lock(mutex_);
    held_.reset();
    dir_ = dir;
    entries_.clear();
    ++revision_;
    mainText_.clear();
    open_ = true;
    writable_ = false;
    dirty_ = false;
    mainGood_ = false;
    lastFlushOk_ = true;
    saveProblem_.clear();
    failing_ = false;
    warnedNotSaved_ = false;
    warnedNoBackup_ = false;

    try {
        std::error_code error;
        if (dir.empty()) {
            error = std::make_error_code(std::errc::invalid_argument);
        } else {
            fs::create_directories(dir, error);
            if (!error) {
                bool isDir = fs::is_directory(dir, error);
                if (!error && !isDir) error = std::make_error_code(std::errc::not_a_directory);
            }
        }
        if (error) {
            saveProblem_ = "the folder " + dir + " cannot be used (" + error.message() + ")";
            LogError("Cannot use settings folder '" + dir + "': " + error.message() +
                     "; settings will not be saved this session");
            return false;
        }
    } catch (const std::exception& e) {
        saveProblem_ = "the folder " + dir + " cannot be used (" + e.what() + ")";
        LogError("Cannot use settings folder '" + dir + "': " + e.what());
        return false;
    }

    writable_ = AcquireLock();
    // A folder that takes the lock but no new file (a read-only mount) fails at the first save;
    // it is named now, so that the player learns it before playing for nothing.
    if (writable_ && ::access(dir.c_str(), W_OK) != 0)
        saveProblem_ = "the folder " + dir + " cannot be written (" + ErrnoText(errno) + ")";
    if (writable_) {
        // Leftovers of a save that was cut short, or whatever else took those paths; the real
        // files are untouched by them. (Each save clears them again.)
        std::string problem;
        for (const char* name : {kTempName, kBackupTempName})
            if (!ClearTempPath(Path(name), problem)) LogWarning("Settings: " + problem);
    }

    const std::string mainPath = Path(kMainName);
    const std::string backupPath = Path(kBackupName);
    bool readable = true;
    LoadedFile main = Load(mainPath);
    // Something that cannot be read at all but stands in the way of the file goes aside too,
    // so that this session still saves.
    std::string mainAside =
        main.state == FileState::Unreadable && main.inTheWay && writable_ ? SetAside(mainPath) : "";
    if (!mainAside.empty()) {
        LogError("Cannot read settings file " + mainPath + ": " + main.problem + "; moved it aside as " +
                 mainAside);
        main.state = FileState::Damaged;
    }
    if (main.state == FileState::Valid) {
        entries_ = std::move(main.entries);
        mainText_ = std::move(main.text);
        mainGood_ = true;
        LogInfo("Settings loaded from " + mainPath + " (" + std::to_string(entries_.size()) + " entries)");
        return true;
    }
    if (main.state == FileState::Unreadable) {
        saveProblem_ = "the file " + mainPath + " cannot be read (" + main.problem + ")";
        LogError("Cannot read settings file " + mainPath + ": " + main.problem +
                 "; this session will not save settings so the file is left as it is");
        writable_ = false;
        readable = false;
        ReleaseLock();
    } else if (main.state == FileState::Damaged && mainAside.empty()) {
        std::string aside = writable_ ? SetAside(mainPath) : "";
        if (!aside.empty()) {
            LogError("Settings file " + mainPath + " is damaged (" + main.problem + "); kept it as " + aside);
        } else {
            LogError("Settings file " + mainPath + " is damaged (" + main.problem + ")" +
                     (writable_ ? "; could not move it aside" : ""));
        }
    }

    // The main file is missing, damaged or unreadable: fall back to the backup.
    LoadedFile backup = Load(backupPath);
    if (backup.state == FileState::Valid) {
        entries_ = std::move(backup.entries);
        LogWarning("Settings restored from backup " + backupPath);
    } else if (backup.state == FileState::Damaged) {
        std::string aside = writable_ ? SetAside(backupPath) : "";
        LogError("Settings backup " + backupPath + " is damaged (" + backup.problem + ")" +
                 (aside.empty() ? "" : "; kept it as " + aside));
    } else if (backup.state == FileState::Unreadable) {
        std::string aside = backup.inTheWay && writable_ ? SetAside(backupPath) : "";
        if (!aside.empty()) {
            LogError("Cannot read settings backup " + backupPath + ": " + backup.problem +
                     "; moved it aside as " + aside);
        } else {
            saveProblem_ = "the file " + backupPath + " cannot be read (" + backup.problem + ")";
            LogError("Cannot read settings backup " + backupPath + ": " + backup.problem +
                     "; this session will not save settings");
            writable_ = false;
            ReleaseLock();
        }
    }

    // After a recovery, write a good main file right away so a crash before the next save cannot
    // leave the folder without one.
    if (main.state != FileState::Absent || backup.state == FileState::Valid) {
        dirty_ = true;
        if (writable_) FlushLocked();
    }
    return readable;
}

void SettingsStore::Close() {
    std::lock_guard lock(mutex_);
    DropHeldLocked();
    if (!open_) return;
    if (writable_ && dirty_) FlushLocked();
    ReleaseLock();
    open_ = false;
    writable_ = false;
}

bool SettingsStore::FlushFailed(const std::string& why) {
    // One error per run of failures; the recovery is logged when a save works again.
    if (!failing_) {
        LogError("Could not save settings to " + Path(kMainName) + ": " + why +
                 "; keeping them in memory and trying again at the next save");
    }
    failing_ = true;
    lastFlushOk_ = false;
    if (saveProblem_.empty()) saveProblem_ = "it cannot be written to " + dir_ + " (" + why + ")";
    return false;
}

void SettingsStore::HoldChanges() {
    std::lock_guard lock(mutex_);
    if (held_) return;
    held_ = entries_;
    heldDirty_ = dirty_;
}

void SettingsStore::DropHeldChanges() {
    std::lock_guard lock(mutex_);
    DropHeldLocked();
}

void SettingsStore::DropHeldLocked() {
    if (!held_) return;
    entries_ = std::move(*held_);
    ++revision_;
    dirty_ = heldDirty_;
    held_.reset();
}

bool SettingsStore::ChangesHeld() const {
    std::lock_guard lock(mutex_);
    return held_.has_value();
}

bool SettingsStore::FlushLocked() {
    // Held changes are not saved; what was there before the hold is saved later.
    if (held_) return true;
    if (!dirty_) return lastFlushOk_ = true;
    if (!writable_) {
        if (!warnedNotSaved_) LogWarning("Settings changes are not saved in this session");
        warnedNotSaved_ = true;
        return lastFlushOk_ = false;
    }
    try {
        std::string text = Encode(entries_);
        if (text.size() > kMaxFileBytes) return FlushFailed("settings would exceed 1 MiB");

        const std::string mainPath = Path(kMainName);
        const std::string tempPath = Path(kTempName);
        std::string problem;
        if (!WriteDurably(tempPath, text, problem)) return FlushFailed(problem);

        // Keep the current main file as the backup. The main file itself is never absent: it is
        // replaced in one rename below, after the new contents are already on disk.
        if (mainGood_) {
            const std::string backupTemp = Path(kBackupTempName);
            const bool cleared = ClearTempPath(backupTemp, problem);
            bool made = cleared && ::link(mainPath.c_str(), backupTemp.c_str()) == 0;
            const int linkError = errno;
            if (cleared && !made) problem = ErrnoText(linkError);
            // The main file went away meanwhile: there is nothing to keep.
            bool gone = cleared && !made && linkError == ENOENT;
            // Some file systems have no hard links; copy the bytes instead.
            if (cleared && !made && !gone) made = WriteDurably(backupTemp, mainText_, problem);
            if (made && !RenameOver(backupTemp, Path(kBackupName))) {
                problem = ErrnoText(errno);
                made = false;
                ::unlink(backupTemp.c_str());
            }
            if (!made && !gone && !warnedNoBackup_) {
                LogWarning("Could not keep a backup of " + mainPath + ": " + problem);
            }
            warnedNoBackup_ = !made && !gone;
        }

        if (!RenameOver(tempPath, mainPath)) {
            int error = errno;
            ::unlink(tempPath.c_str());
            return FlushFailed(ErrnoText(error));
        }
        mainGood_ = true;
        mainText_ = std::move(text);
        dirty_ = false;
        // The rename is done; if the folder sync fails the new file may still be lost on power loss,
        // but the old one would then remain, so this is only worth a warning.
        // File systems that cannot sync a folder say EINVAL; that is not worth a warning each save.
        if (!SyncDir(dir_) && errno != EINVAL) {
            LogWarning("Could not sync settings folder " + dir_ + ": " + ErrnoText(errno));
        }
        if (failing_) LogInfo("Settings saved again to " + mainPath);
        failing_ = false;
        saveProblem_.clear();
        PersistFlushedFiles();
        return lastFlushOk_ = true;
    } catch (const std::exception& e) {
        return FlushFailed(e.what());
    }
}

}  // namespace sky
