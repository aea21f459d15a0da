/*
 * Exercises SettingsStore against real folders, forked processes and small mounts, judging it by
 * what a later Open reads back, what is left in the folder and what was logged. Most tests follow
 * one path: a store is opened on a fresh TempDir, changed and flushed or closed, something goes
 * wrong on disk, and a new store on the same folder must find the expected values. Work that needs
 * a crash, reduced privileges or a separate lock holder runs in a forked child that reports over a
 * pipe, so the assertions stay in the parent. Stores on one folder must be closed or destroyed
 * before the next one can write, because the first to open it holds the lock.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "store/SettingsStore.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// The limit the store puts on its file; tests build text of this length so that the file around it
// goes past the limit.
constexpr size_t kMiB = size_t(1) << 20;

// A fresh folder under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and path_ is
        // set only once the folder really exists.
        std::string pattern = (fs::temp_directory_path() / "skylift-store-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from throwing out of a destructor, and the
        // check for an empty path skips the removal when no folder was made.
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A file that cannot be opened reads as "", the same as an empty one. The bytes are taken in
// binary mode, so two reads can be compared exactly.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A write to a pipe may take just part of the data or be interrupted by a signal, so this loops
// until everything is out. It returns false on a real error.
bool WriteAllFd(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// Reads until end of file, which on a pipe comes only when every copy of the write end is closed.
// Callers therefore close their own write end first, or this would wait forever. A read error also
// ends it, with what has arrived so far.
std::string ReadAllFd(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return out;
        out.append(buffer, size_t(n));
    }
}

// Looks at the folder's own entries and not below them, and returns full paths. The prefix is
// compared from the first character, so "settings.json.damaged-" does not match
// "settings.json.bak.damaged-1".
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    }
    return found;
}

// Everything in a folder (type, mode, bytes) except the lock file, to prove nothing was written.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> result;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string name = fs::relative(entry.path(), dir).string();
        if (name == "settings.lock") continue;
        // symlink_status describes the entry itself rather than what a link points to. Only
        // regular files are read below, since opening a FIFO for reading would block until a
        // writer came.
        fs::file_status status = entry.symlink_status();
        std::string description =
            std::to_string(int(status.type())) + "/" + std::to_string(int(status.permissions()));
        if (status.type() == fs::file_type::regular) description += ":" + ReadFile(entry.path().string());
        result[name] = description;
    }
    return result;
}

// Runs body in a forked copy of this process and returns what it reported; gtest checks stay in the
// parent. nullopt when the child did not exit normally.
std::optional<std::string> RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The child leaves through _exit on every path. A normal return or exit would run the rest
        // of the test program a second time, along with its exit handlers and any output buffered
        // before the fork.
        std::string report;
        try {
            report = body();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(WriteAllFd(fds[1], report.data(), report.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    // The pipe is drained before waitpid. In the other order a report larger than the pipe's
    // buffer would block the child in write while the parent waited for it to end.
    std::string report = ReadAllFd(fds[0]);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal, such as the alarm some tests set, or one that ended with code 2
    // (exception) or 3 (report not written) gives no report.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return report;
}

// Root reads any file regardless of its mode; dropping these capabilities makes chmod bite.
bool DropFileAccessOverride() {
    // Version 3 of the capability interface passes 64 bits as two 32-bit words, hence the array of
    // two. A pid of 0 in the header means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    // Capability number n is bit n % 32 of word n / 32. CAP_DAC_OVERRIDE is 1 and
    // CAP_DAC_READ_SEARCH is 2, so here bits 1 and 2 of word 0 are cleared. Only the effective set
    // changes, and it is done in a forked child so that the test process keeps its rights.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Mounts made by the tests go into a private mount namespace when possible, so they vanish with the
// test process even if it dies before unmounting.
void UsePrivateMounts() {
    // Once per process is enough, as the new namespace stays in force for later mounts. A refusal
    // is not reported here; without mount rights the Tmpfs constructor fails next and gives the
    // reason.
    static bool done = false;
    if (done) return;
    done = true;
    // A new namespace may still share mount events with the one it was copied from, so the whole
    // tree is made private, recursively, to keep the test's mounts from appearing outside.
    if (::unshare(CLONE_NEWNS) == 0) ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

// A small tmpfs mounted at a folder, for disk-full and read-only conditions that also hold for root.
class Tmpfs {
public:
    // Failure to mount is an expected result, not a test failure: the caller looks at Mounted()
    // and skips its case, quoting Problem(). The errno text is stored at once, before another call
    // can change it.
    Tmpfs(const std::string& where, std::string options) : path_(where), options_(std::move(options)) {
        UsePrivateMounts();
        fs::create_directories(where);
        if (::mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options_.c_str()) != 0) {
            problem_ = std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~Tmpfs() {
        // MNT_DETACH takes the mount out of the tree even if a file on it is still open. This has
        // to happen before the surrounding TempDir deletes its folder, so the Tmpfs must be
        // declared after the TempDir.
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }
    // Remounts with the original options as well as the flags, so the size limit is given again
    // while only the read-only flag changes.
    bool Remount(bool readOnly) {
        unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
    }

private:
    std::string path_;
    std::string options_;
    std::string problem_;
    bool mounted_ = false;
};

// Writes to a file until the file system has no space left.
bool FillUp(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    // Whole 4096-byte chunks use up the space quickly, then single bytes fill what is left after a
    // chunk no longer fits.
    std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    // errno belongs to the write that just failed and must be read before close, which may
    // overwrite it. An end for another reason than a full disk returns false, so the caller's
    // assertion stops the test.
    bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// ---- Basic operations ----

TEST(SettingsStoreTest, AbsentKeysReadAsDefaultsAndTypesReplaceEachOther) {
    // This store is never opened, so everything here happens in memory. A key holds one value of
    // one type: after SetInt("Key", 7) the old text is gone and GetString gives the default "",
    // and the other way round.
    SettingsStore store;
    EXPECT_EQ(store.GetInt("Missing"), 0);
    EXPECT_EQ(store.GetString("Missing"), "");
    EXPECT_FALSE(store.HasKey("Missing"));

    store.SetString("Key", "text");
    EXPECT_TRUE(store.HasKey("Key"));
    EXPECT_EQ(store.GetInt("Key"), 0);
    EXPECT_EQ(store.GetString("Key"), "text");

    store.SetInt("Key", 7);
    EXPECT_EQ(store.GetInt("Key"), 7);
    EXPECT_EQ(store.GetString("Key"), "");

    store.SetString("Key", "again");
    EXPECT_EQ(store.GetInt("Key"), 0);
    EXPECT_EQ(store.GetString("Key"), "again");

    store.DeleteKey("Key");
    EXPECT_FALSE(store.HasKey("Key"));
    EXPECT_EQ(store.GetString("Key"), "");
    // Deleting a key that is already gone must do nothing.
    store.DeleteKey("Key");
    EXPECT_FALSE(store.HasKey("Key"));
}

// Saves one value for each awkward case and checks after a reload that the type came back too:
// "Digits" holds the text "5", so GetString gives "5" while GetInt gives 0, and the empty string
// and the number 0 still count as present keys.
TEST(SettingsStoreTest, ReopenAfterFlushHoldsValuesWithTheirTypes) {
    struct Entry {
        std::string key;
        std::variant<int, std::string> value;
    };
    const std::vector<Entry> entries = {
        {"Level", 42},
        {"Negative", -17},
        {"Max", INT_MAX},
        {"Min", INT_MIN},
        {"Zero", 0},
        {"Name", std::string("Hello")},
        {"Empty", std::string("")},
        {"Digits", std::string("5")},
        {"Unicode", std::string("H\xc3\xa9lic\xc3\xb8pt\xc3\xa8re \xe2\x9c\x88")},
        {"quote \" and\nnewline", std::string("slash \\ tab\t{\"json\": 1}")},
    };
    TempDir dir;
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        ASSERT_TRUE(store.Writable());
        for (const Entry& e : entries) {
            if (const int* n = std::get_if<int>(&e.value))
                store.SetInt(e.key, *n);
            else
                store.SetString(e.key, std::get<std::string>(e.value));
        }
        // The key is flushed to disk first and then deleted, so the second flush has to remove it
        // from the file and not merely leave it unwritten.
        store.SetInt("Gone", 3);
        store.Flush();
        store.DeleteKey("Gone");
        store.Flush();
        EXPECT_TRUE(store.LastFlushOk());
        store.Close();
    }
    // The capture must exist before Open. With no error logged, the values below came from the
    // main file and not from a fallback to the backup.
    LogCapture log;
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(reopened.HasKey("Gone"));
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.key);
        EXPECT_TRUE(reopened.HasKey(e.key));
        if (const int* n = std::get_if<int>(&e.value)) {
            EXPECT_EQ(reopened.GetInt(e.key), *n);
            EXPECT_EQ(reopened.GetString(e.key), "");
        } else {
            EXPECT_EQ(reopened.GetString(e.key), std::get<std::string>(e.value));
            EXPECT_EQ(reopened.GetInt(e.key), 0);
        }
    }
}

TEST(SettingsStoreTest, InvalidUtf8IsStoredCleanedSoLaterSavesStillWork) {
    TempDir dir;
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        // Both the key and the value hold bytes that are not valid UTF-8, which JSON text cannot
        // carry. "Level" shows that one bad entry does not stop the others from being saved.
        store.SetString("Bad\xff", "value \xc3");
        store.SetInt("Level", 3);
        store.Flush();
        EXPECT_TRUE(store.LastFlushOk());
        store.Close();
    }
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(reopened.GetInt("Level"), 3);
    // The broken byte comes back as the three bytes of U+FFFD, the replacement character. The
    // lookup uses the same uncleaned key as the write, and it must still find the entry.
    EXPECT_EQ(reopened.GetString("Bad\xff"), "value \xef\xbf\xbd");
}

TEST(SettingsStoreTest, UnflushedWritesAreLostInACrashButCloseKeepsThem) {
    for (bool closeBeforeExit : {false, true}) {
        SCOPED_TRACE(closeBeforeExit ? "closed" : "crashed");
        TempDir dir;
        std::optional<std::string> report = RunInChild([&] {
            // Never destroyed: the child ends in _exit, like a crash, unless it closes first.
            SettingsStore& store = *new SettingsStore;
            // Both runs flush "Flushed" = 1 and leave "Later" = 2 unflushed. Without Close the
            // file holds only the first; with Close it holds both, so HasKey("Later") equals
            // closeBeforeExit.
            store.Open(dir.Path());
            store.SetInt("Flushed", 1);
            store.Flush();
            store.SetInt("Later", 2);
            if (closeBeforeExit) store.Close();
            return std::string(store.LastFlushOk() ? "ok" : "failed");
        });
        // Comparing the optional with text also fails when the child gave no report at all.
        ASSERT_EQ(report, "ok");
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        EXPECT_EQ(store.GetInt("Flushed"), 1);
        EXPECT_EQ(store.HasKey("Later"), closeBeforeExit);
    }
}

// A hold (the menu's demo flight) saves nothing and, dropped, leaves the values as they were;
// a close during a hold saves what was there before it, unsaved changes from before included.
TEST(SettingsStoreTest, HeldChangesAreNeitherSavedNorKept) {
    TempDir dir;
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        store.SetInt("Coins", 5);
        store.Flush();
        const std::string saved = ReadFile(dir / "settings.json");
        // Set before the hold but not yet flushed, so it is a pending change that the hold must
        // protect even though it is not in the file yet.
        store.SetInt("Unsaved", 1);
        store.HoldChanges();
        store.SetInt("Coins", 9);
        store.SetString("Demo", "on");
        store.DeleteKey("Unsaved");
        // A flush during a hold leaves the file byte for byte as it was, while reads in this
        // session see the held values, here 9 for "Coins".
        store.Flush();
        EXPECT_EQ(ReadFile(dir / "settings.json"), saved);
        EXPECT_EQ(store.GetInt("Coins"), 9);
        store.DropHeldChanges();
        EXPECT_FALSE(store.ChangesHeld());
        EXPECT_EQ(store.GetInt("Coins"), 5);
        EXPECT_FALSE(store.HasKey("Demo"));
        EXPECT_EQ(store.GetInt("Unsaved"), 1);
        // This second hold ends with Close instead of a drop. The 7 is discarded, and the file
        // gets "Coins" = 5 and the still unsaved "Unsaved" = 1 from before the hold.
        store.HoldChanges();
        store.SetInt("Coins", 7);
        store.Close();
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_EQ(store.GetInt("Coins"), 5);
    EXPECT_EQ(store.GetInt("Unsaved"), 1);
}

TEST(SettingsStoreTest, UnusableFolderStillRunsInMemory) {
    TempDir dir;
    // A regular file where the folder should be makes Open fail for root as well, with no
    // permissions involved.
    WriteFile(dir / "file", "not a folder");
    LogCapture log;
    SettingsStore store;
    EXPECT_FALSE(store.Open(dir / "file"));
    EXPECT_FALSE(store.Writable());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "settings folder"));
    store.SetInt("Level", 5);
    store.Flush();
    EXPECT_EQ(store.GetInt("Level"), 5);
    EXPECT_EQ(ReadFile(dir / "file"), "not a folder");
}

TEST(SettingsStoreTest, RefusesToWriteAFileTooLargeToLoadBack) {
    TempDir dir;
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    store.SetInt("Level", 1);
    store.Flush();
    const std::string before = ReadFile(dir / "settings.json");

    LogCapture log;
    // The value alone is exactly 1 MiB, so with its key and the JSON around it the file would be
    // over the limit. The save is refused, the old file stays, and the value remains readable in
    // memory.
    store.SetString("Huge", std::string(kMiB, 'h'));
    store.Flush();
    EXPECT_FALSE(store.LastFlushOk());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "1 MiB"));
    EXPECT_EQ(ReadFile(dir / "settings.json"), before);
    EXPECT_EQ(store.GetString("Huge").size(), kMiB);

    // With the large value gone the same store must be able to save again, so a refusal is not a
    // lasting state.
    store.DeleteKey("Huge");
    store.Flush();
    EXPECT_TRUE(store.LastFlushOk());
    store.Close();
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(reopened.GetInt("Level"), 1);
    EXPECT_FALSE(reopened.HasKey("Huge"));
}

// Checks the order of the three variables: SKYLIFT_DATA_DIR is used as it is, then XDG_DATA_HOME
// with the program's folder added, then the default place below HOME. An empty variable counts as
// unset, and a relative XDG_DATA_HOME is passed over.
TEST(SettingsStoreTest, DefaultDataDirFollowsEnvironment) {
    struct Case {
        const char* skylift;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/games/sky", "/xdg", "/home/p", "/games/sky"},
        {nullptr, "/xdg", "/home/p", "/xdg/skylift"},
        {"", "/xdg", "/home/p", "/xdg/skylift"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/skylift"},
        {nullptr, "", "/home/p", "/home/p/.local/share/skylift"},
        {nullptr, "relative/data", "/home/p", "/home/p/.local/share/skylift"},
    };
    const char* names[] = {"SKYLIFT_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    // The values are copied into strings because a pointer from getenv may become invalid once
    // setenv or unsetenv runs. An empty optional remembers that the variable was not set, so it is
    // unset again at the end.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    }
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        set(names[0], c.skylift);
        set(names[1], c.xdg);
        set(names[2], c.home);
        // This check does not return on failure, so the loop that restores the environment for the
        // later tests still runs.
        EXPECT_EQ(DefaultDataDir(), c.expected);
    }
    for (int i = 0; i < 3; ++i) set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

// ---- Crash safety ----

std::string Label(int n) { return std::string(size_t(n % 37), '#') + "state-" + std::to_string(n); }

// In each round a child saves an increasing counter as fast as it can and reports each finished
// flush through a pipe, until it is killed after a random delay. The parent then loads the folder
// and checks that the state is whole and no older than the last report. The folder is kept between
// rounds, so each child starts from what the previous kill left behind.
TEST(SettingsStoreCrashTest, KillAtAnyMomentLeavesTheLastFlushedState) {
    const std::vector<std::string> keys = {"A", "B", "C", "D"};
    const int kRounds = 220;
    // The seed changes from run to run and is part of the trace, so a failing sequence of delays
    // can be named.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 3000);
    // Hundreds of loads would flood the output; the checks below read the log through LogCapture.
    struct QuietLog {
        // Done through a constructor and destructor so that stderr logging comes back even when an
        // ASSERT leaves the test early.
        QuietLog() { SetLogToStderr(false); }
        ~QuietLog() { SetLogToStderr(true); }
    } quiet;
    TempDir dir;
    int previous = 0;
    int roundsWithFlushes = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each flush is one consistent state: every key holds the same counter.
            ::close(fds[0]);
            SettingsStore store;
            store.Open(dir.Path());
            if (!store.Writable()) ::_exit(3);
            // Continues from the saved counter. If the last round left 57, this child saves 58, 59
            // and so on, which lets the parent compare rounds with one running number.
            for (int n = store.GetInt("A") + 1;; ++n) {
                for (const std::string& key : keys) store.SetInt(key, n);
                // The label's length changes with the counter, from 0 to 36 leading marks (40
                // gives three, as 40 % 37 = 3), so files of successive saves differ in size and
                // leftovers of a longer one would show.
                store.SetString("Label", Label(n));
                store.Flush();
                if (!store.LastFlushOk()) ::_exit(4);
                // Reported only after the flush succeeded, so any number the parent reads must be
                // on disk. An int is small enough for a pipe to take it in one piece, so a kill
                // does not leave half a number.
                if (!WriteAllFd(fds[1], &n, sizeof n)) ::_exit(5);
            }
        }
        ::close(fds[1]);
        // Kills and reaps the child even when a check below bails out early.
        struct Reaper {
            pid_t pid;
            int fd;
            ~Reaper() {
                // The test for a positive pid matters: kill with pid 0 would signal the whole
                // process group, the test itself included.
                if (pid > 0) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
                ::close(fd);
            }
        } reaper{pid, fds[0]};
        // Mostly kill somewhere among the flushes (after the first one is reported); sometimes while
        // the child is still starting up.
        std::string reported;
        // About nine rounds in ten wait up to ten seconds for the first report, then add the
        // random delay of up to 3 ms. The rest skip the wait, so the kill may land in Open or in
        // the first save.
        if (random() % 10 != 0) {
            pollfd ready{fds[0], POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "child never flushed";
            reported.resize(sizeof(int));
            ASSERT_EQ(::read(fds[0], reported.data(), sizeof(int)), ssize_t(sizeof(int)));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        reaper.pid = 0;  // already reaped
        // The child is dead and the parent closed its own write end earlier, so this reads the
        // remaining reports and then meets end of file.
        reported += ReadAllFd(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child ended by itself: " << status;

        // With no report the best known state is that of the round before. Otherwise the last
        // whole int counts: with 12 bytes and a 4-byte int, the copy starts at 12 / 4 * 4 - 4 = 8.
        int lastFlushed = previous;
        if (reported.size() >= sizeof(int)) {
            std::memcpy(&lastFlushed,
                        reported.data() + reported.size() / sizeof(int) * sizeof(int) - sizeof(int),
                        sizeof(int));
            ++roundsWithFlushes;
        }
        LogCapture log;
        SettingsStore check;
        ASSERT_TRUE(check.Open(dir.Path()));
        ASSERT_EQ(log.Count(LogLevel::Error), 0u) << "the main file must never be damaged";
        ASSERT_EQ(log.Count(LogLevel::Warning), 0u);
        int n = check.GetInt("A");
        for (const std::string& key : keys) ASSERT_EQ(check.GetInt(key), n) << key;
        // A counter of 0 means that no save has ever completed, so the label is absent as well and
        // reads as "".
        ASSERT_EQ(check.GetString("Label"), n == 0 ? "" : Label(n));
        // The child may have finished a flush it did not get to report yet, but never more.
        ASSERT_GE(n, lastFlushed);
        // One more than the last report is allowed because the kill can fall between the end of a
        // flush and its write to the pipe. For example, after a report of 57 the file may hold 57
        // or 58.
        ASSERT_LE(n, lastFlushed + 1);
        previous = n;
    }
    EXPECT_TRUE(FilesStartingWith(dir.Path(), "settings.json.damaged").empty());
    // The kills must have landed among real flushes for the test to mean anything.
    EXPECT_GE(roundsWithFlushes, kRounds / 2);
    // The counter moves on by at least one in each round that reported a flush, and usually by
    // many, so a low final value would mean the kills hardly met any saves.
    EXPECT_GE(previous, kRounds);
}

// ---- Damaged files ----

enum class Damage { NotJson, Empty, Truncated, ChecksumMismatch, WrongShape, TooDeep, Oversized };
// What the backup is like when the main file is found damaged. It decides whether the old value
// can be restored.
enum class Backup { Valid, Absent, Damaged };

const char* Name(Damage damage) {
    // Indexed by the enum's value, so the names must stay in the order of the enumerators.
    const char* names[] = {"NotJson",    "Empty",   "Truncated", "ChecksumMismatch",
                           "WrongShape", "TooDeep", "Oversized"};
    return names[int(damage)];
}
const char* Name(Backup backup) {
    const char* names[] = {"ValidBackup", "NoBackup", "DamagedBackup"};
    return names[int(backup)];
}
// googletest finds these by their name and argument type and uses them to print a parameter
// readably in failure messages.
void PrintTo(Damage damage, std::ostream* out) { *out << Name(damage); }
void PrintTo(Backup backup, std::ostream* out) { *out << Name(backup); }

// Builds the bad file's text from a good one, so that the kinds that need it are wrong in one
// respect only.
std::string DamageText(Damage damage, const std::string& good) {
    switch (damage) {
        case Damage::NotJson:
            return "this is not {json";
        case Damage::Empty:
            return "";
        case Damage::Truncated:
            return good.substr(0, good.size() / 2);
        case Damage::ChecksumMismatch: {
            std::string edited = good;
            size_t at = edited.find("second");
            // Turns "second" into "secxnd": the JSON still parses, and only the checksum can show
            // that the value was changed.
            if (at != std::string::npos) edited[at + 3] = 'x';
            return edited;
        }
        case Damage::WrongShape:
            return "[1, 2, 3]\n";
        case Damage::TooDeep:
            // About 600,000 characters, which is below the 1 MiB limit, so the size check cannot
            // reject it and the nesting itself has to be handled. A parser that recursed without a
            // limit could run out of stack here.
            return "{\"checksum\": \"x\", \"entries\": " + std::string(300000, '[') +
                   std::string(300000, ']') + "}";
        // Still valid JSON with the right checksum: only the size is wrong.
        case Damage::Oversized:
            return good + std::string(kMiB, ' ');
    }
    return "";
}

class SettingsStoreDamageTest : public ::testing::TestWithParam<std::tuple<Damage, Backup>> {};

// Runs for all 21 pairs of damage and backup state. The damaged file must be kept unchanged under
// a new name, the value must come from the backup if that is good, and after one more flush the
// folder must open without complaint.
TEST_P(SettingsStoreDamageTest, FallsBackKeepsTheBadFileAsideAndSavesAGoodOne) {
    const auto [damage, backup] = GetParam();
    TempDir dir;
    const std::string mainPath = dir / "settings.json";
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        // The backup comes from the save before the latest. Two flushes leave "second" in the main
        // file and "first" in the backup, while a single flush leaves no backup at all.
        if (backup != Backup::Absent) {
            store.SetString("Name", "first");
            store.Flush();
        }
        store.SetString("Name", "second");
        store.Flush();
        store.Close();
    }
    if (backup == Backup::Damaged) WriteFile(dir / "settings.json.bak", "garbage");
    ASSERT_EQ(fs::exists(dir / "settings.json.bak"), backup != Backup::Absent);
    const std::string bad = DamageText(damage, ReadFile(mainPath));
    // Makes sure the damage really changed the file; if "second" were not found in the text, the
    // checksum case would otherwise test nothing.
    ASSERT_NE(bad, ReadFile(mainPath));
    WriteFile(mainPath, bad);

    const std::string expected = backup == Backup::Valid ? "first" : "";
    {
        LogCapture log;
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        EXPECT_TRUE(store.Writable());
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "damaged"));
        EXPECT_EQ(store.GetString("Name"), expected);
        EXPECT_EQ(store.HasKey("Name"), backup == Backup::Valid);

        std::vector<std::string> aside = FilesStartingWith(dir.Path(), "settings.json.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), bad);
        // A backup that is itself damaged is also set aside, under its own prefix.
        EXPECT_EQ(FilesStartingWith(dir.Path(), "settings.json.bak.damaged-").size(),
                  backup == Backup::Damaged ? 1u : 0u);
        // Nothing was changed in this session, yet the recovered state must reach the disk, since
        // the next Open may log neither error nor warning.
        store.Flush();
        store.Close();
    }
    LogCapture log;
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(reopened.GetString("Name"), expected);
}

std::string DamageCaseName(const ::testing::TestParamInfo<std::tuple<Damage, Backup>>& info) {
    // Gives names such as "NotJson_ValidBackup". googletest accepts only letters, digits and
    // underscores in them, and they must be unique.
    return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreDamageTest,
    ::testing::Combine(::testing::Values(Damage::NotJson, Damage::Empty, Damage::Truncated,
                                         Damage::ChecksumMismatch, Damage::WrongShape, Damage::TooDeep,
                                         Damage::Oversized),
                       ::testing::Values(Backup::Valid, Backup::Absent, Backup::Damaged)),
    DamageCaseName);

// ---- Unreadable file ----

// Whatever stands in the way of the file is kept aside like a damaged file; the game starts from
// the backup when there is one, and this session and the next save as usual.
TEST(SettingsStoreTest, WhatStandsInTheWayIsMovedAsideAndSavingGoesOn) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> make;
        int restored;  // "Level" as the game starts
    };
    const Case cases[] = {
        {"directory",
         [](const std::string& dir) {
             fs::create_directories(dir + "/settings.json/inside");
             WriteFile(dir + "/settings.json/inside/keep", "keep");
         },
         0},
        {"fifo", [](const std::string& dir) { ::mkfifo((dir + "/settings.json").c_str(), 0644); }, 0},
        {"no read permission",
         [](const std::string& dir) {
             SettingsStore store;
             store.Open(dir);
             // The 9 is flushed and the 10 is saved by Close, so the backup holds 9 and the main
             // file 10. With the main file unreadable, the game starts from 9.
             store.SetInt("Level", 9);
             store.Flush();
             store.SetInt("Level", 10);
             store.Close();
             ::chmod((dir + "/settings.json").c_str(), 0);
         },
         9},
        {"backup is a directory",
         [](const std::string& dir) {
             fs::create_directories(dir + "/settings.json.bak/inside");
             ::mkfifo((dir + "/settings.json").c_str(), 0644);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.Path());
        const auto before = Snapshot(dir.Path());
        // Runs in a child that has given up root's right to read any file.
        std::optional<std::string> report = RunInChild([&]() -> std::string {
            if (::geteuid() == 0 && !DropFileAccessOverride()) return "cannot drop file access override";
            LogCapture log;
            SettingsStore store;
            // The results are gathered into one line of text because a failed check inside the
            // child would not count in the parent.
            bool opened = store.Open(dir.Path());
            bool writable = store.Writable();
            int level = store.GetInt("Level");
            store.SetInt("Level", 1);
            store.SetString("New", "value");
            store.Flush();
            bool flushed = store.LastFlushOk();
            store.Close();
            return "opened=" + std::to_string(opened) + " writable=" + std::to_string(writable) +
                   " level=" + std::to_string(level) + " flushed=" + std::to_string(flushed) +
                   " error=" + std::to_string(log.HasContaining(LogLevel::Error, "moved it aside"));
        });
        ASSERT_TRUE(report.has_value());
        if (*report == "cannot drop file access override") GTEST_SKIP() << *report;
        EXPECT_EQ(*report, "opened=1 writable=1 level=" + std::to_string(c.restored) + " flushed=1 error=1");
        // Nothing that stood there is lost: each entry is kept, as it was, under the new name.
        const auto after = Snapshot(dir.Path());
        // Splits a relative path at its first slash: "settings.json/inside/keep" becomes
        // "settings.json" and "/inside/keep". The first part may gain the ".damaged-" suffix,
        // while the rest, the type, the mode and the bytes must stay equal.
        auto split = [](const std::string& name) {
            size_t slash = name.find('/');
            return std::pair(name.substr(0, slash), slash == std::string::npos ? "" : name.substr(slash));
        };
        for (const auto& [name, what] : before) {
            if (name == "settings.json.bak" && c.restored) continue;  // a sound backup stays in use
            auto [top, rest] = split(name);
            bool kept = false;
            for (const auto& [other, otherWhat] : after) {
                auto [otherTop, otherRest] = split(other);
                kept |= otherTop.rfind(top + ".damaged-", 0) == 0 && otherRest == rest && otherWhat == what;
            }
            EXPECT_TRUE(kept) << name;
        }
        SettingsStore reopened;
        ASSERT_TRUE(reopened.Open(dir.Path()));
        EXPECT_TRUE(reopened.Writable());
        EXPECT_EQ(reopened.GetInt("Level"), 1);
        EXPECT_EQ(reopened.GetString("New"), "value");
    }
}

// The two temporary paths of a save (of the file and of its backup) blocked by a directory, a
// FIFO or a file this session may not write, before the game starts or while it runs: whatever
// blocks them is moved aside, saving goes on and the backup is kept, and nothing waits on the
// FIFO.
TEST(SettingsStoreTest, WhatBlocksATemporaryPathIsMovedAsideAndSavingGoesOn) {
    // This one is local to the test and hides nothing outside it: how to put the obstacle in
    // place, and the type the entry must still have after it was moved.
    struct Blocker {
        const char* name;
        void (*make)(const std::string& path);
        fs::file_type type;
    };
    const Blocker blockers[] = {
        {"directory",
         [](const std::string& path) {
             fs::create_directories(path + "/inside");
             WriteFile(path + "/inside/keep", "keep");
         },
         fs::file_type::directory},
        {"fifo", [](const std::string& path) { ::mkfifo(path.c_str(), 0644); }, fs::file_type::fifo},
        {"file without permission",
         [](const std::string& path) {
             WriteFile(path, "not ours");
             ::chmod(path.c_str(), 0);
         },
         fs::file_type::regular},
    };
    for (const char* temp : {"settings.json.tmp", "settings.json.bak.tmp"})
        for (const Blocker& b : blockers)
            for (bool atStart : {true, false}) {
                SCOPED_TRACE(std::string(temp) + ", " + b.name +
                             (atStart ? ", before the start" : ", while running"));
                TempDir dir;
                const std::string blocked = dir / temp;
                if (atStart) b.make(blocked);
                std::optional<std::string> report = RunInChild([&]() -> std::string {
                    if (::geteuid() == 0 && !DropFileAccessOverride())
                        return "cannot drop file access override";
                    ::alarm(20);  // a save that waits on the FIFO ends the child instead of the test
                    LogCapture log;
                    SettingsStore store;
                    store.Open(dir.Path());
                    store.SetInt("Level", 1);
                    store.Flush();
                    bool ok = store.LastFlushOk();
                    // In this variant the first save has already succeeded, so the obstacle
                    // appears under a store that is open and in use.
                    if (!atStart) b.make(blocked);
                    store.SetInt("Level", 2);
                    store.Flush();
                    ok = ok && store.LastFlushOk();
                    store.Close();
                    return std::string(ok ? "saved" : "not saved") +
                           (log.HasContaining(LogLevel::Error, "moved it aside") ? " moved" : "") +
                           (log.Count(LogLevel::Warning) ? " warned" : "");
                });
                ASSERT_TRUE(report.has_value()) << "the child did not finish (a save waited on the FIFO?)";
                if (*report == "cannot drop file access override") GTEST_SKIP() << *report;
                // Both saves worked and the move was logged as an error, with no warning beside
                // it. A " warned" at the end would fail the comparison.
                EXPECT_EQ(*report, "saved moved");
                std::vector<std::string> aside =
                    FilesStartingWith(dir.Path(), std::string(temp) + ".damaged-");
                ASSERT_EQ(aside.size(), 1u) << "the blocker is kept aside";
                EXPECT_EQ(fs::symlink_status(aside[0]).type(), b.type);
                // Asks about the entry itself, so a leftover of any type at the temporary path
                // would be found.
                EXPECT_FALSE(fs::exists(fs::symlink_status(blocked))) << "no temporary file is left";
                SettingsStore main;
                ASSERT_TRUE(main.Open(dir.Path()));
                EXPECT_EQ(main.GetInt("Level"), 2);
                // Closed before the next store opens, because a second store on the folder counts
                // as another instance even within one process.
                main.Close();
                // Without the main file the store has to fall back to the backup, which shows that
                // the backup was written by the second save despite the obstacle: it holds 1, the
                // main file held 2.
                fs::remove(dir / "settings.json");
                SettingsStore backup;
                ASSERT_TRUE(backup.Open(dir.Path()));
                EXPECT_EQ(backup.GetInt("Level"), 1) << "the backup holds the save before";
            }
}

// A data folder that may not be written: the lock's message gives that reason, not the absence
// of the lock file that a second try finds.
TEST(SettingsStoreTest, AReadOnlyFolderIsNamedAsTheReason) {
    TempDir dir;
    const std::string data = dir / "data";
    fs::create_directories(data);
    ::chmod(data.c_str(), 0555);
    std::optional<std::string> report = RunInChild([&]() -> std::string {
        if (::geteuid() == 0 && !DropFileAccessOverride()) return "cannot drop file access override";
        LogCapture log;
        SettingsStore store;
        store.Open(data);
        // Returns the text of the first error about the lock, so the parent can check which system
        // error it names: permission denied, and not a missing file.
        for (const auto& e : log.Entries())
            if (e.level == LogLevel::Error && e.text.find("settings lock") != std::string::npos)
                return e.text;
        return "no error";
    });
    ::chmod(data.c_str(), 0755);
    ASSERT_TRUE(report.has_value());
    if (*report == "cannot drop file access override") GTEST_SKIP() << *report;
    EXPECT_NE(report->find(std::strerror(EACCES)), std::string::npos) << *report;
    EXPECT_EQ(report->find(std::strerror(ENOENT)), std::string::npos) << *report;
}

// A directory that takes the file's place while the game runs is moved aside at the next save.
TEST(SettingsStoreTest, DirectoryAppearingAtThePathIsMovedAsideAtTheNextFlush) {
    TempDir dir;
    LogCapture log;
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    store.SetInt("Level", 3);
    store.Flush();
    ASSERT_TRUE(fs::remove(dir / "settings.json"));
    fs::create_directories(dir / "settings.json/inside");
    store.SetInt("Level", 4);
    store.Flush();
    EXPECT_TRUE(store.LastFlushOk());
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "moved it aside"));
    // A further save after the obstacle is gone must be an ordinary one; together with the count
    // of one below, it shows that nothing else was moved aside.
    store.SetInt("Level", 5);
    store.Flush();
    EXPECT_TRUE(store.LastFlushOk());
    store.Close();
    std::vector<std::string> aside = FilesStartingWith(dir.Path(), "settings.json.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::is_directory(aside[0] + "/inside"));
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(reopened.GetInt("Level"), 5);
}

// ---- Second instance ----

TEST(SettingsStoreTest, SecondInstanceReadsButCannotWrite) {
    for (bool holderIsChild : {true, false}) {
        SCOPED_TRACE(holderIsChild ? "held by another process" : "held by another store in this process");
        TempDir dir;
        std::function<void()> release;
        SettingsStore holder;
        // Two pipes keep the processes in step: one tells the parent that the child holds the lock
        // and has saved, the other tells the child when to let go.
        int releaseFds[2] = {-1, -1};
        pid_t pid = -1;
        if (holderIsChild) {
            int readyFds[2];
            ASSERT_EQ(::pipe(readyFds), 0);
            ASSERT_EQ(::pipe(releaseFds), 0);
            pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(readyFds[0]);
                ::close(releaseFds[1]);
                SettingsStore store;
                store.Open(dir.Path());
                store.SetString("Owner", "holder");
                store.Flush();
                char ready = store.Writable() && store.LastFlushOk() ? 'y' : 'n';
                WriteAllFd(readyFds[1], &ready, 1);
                // Works as a wait: nothing is ever sent, and end of file comes when the parent
                // closes the write end. The child had to close its own copy of that end above, or
                // it would never see it.
                ReadAllFd(releaseFds[0]);  // until the parent closes its end
                store.Close();
                ::_exit(0);
            }
            ::close(readyFds[1]);
            ::close(releaseFds[0]);
            char ready = 0;
            EXPECT_EQ(::read(readyFds[0], &ready, 1), 1);
            EXPECT_EQ(ready, 'y');
            ::close(readyFds[0]);
            // Closing the pipe ends the child's wait, and waitpid makes sure it has exited, so the
            // lock is free before the store below opens the folder.
            release = [&] {
                ::close(releaseFds[1]);
                int status = 0;
                ::waitpid(pid, &status, 0);
            };
        } else {
            ASSERT_TRUE(holder.Open(dir.Path()));
            holder.SetString("Owner", "holder");
            holder.Flush();
            release = [&] { holder.Close(); };
        }

        const std::string before = ReadFile(dir / "settings.json");
        {
            LogCapture log;
            SettingsStore second;
            EXPECT_TRUE(second.Open(dir.Path()));
            EXPECT_FALSE(second.Writable());
            EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "another running instance"));
            EXPECT_EQ(second.GetString("Owner"), "holder");
            // The change is accepted in memory but must not reach the holder's file, and
            // LastFlushOk has to say so.
            second.SetString("Owner", "intruder");
            second.Flush();
            EXPECT_FALSE(second.LastFlushOk());
            second.Close();
        }
        EXPECT_EQ(ReadFile(dir / "settings.json"), before);
        release();

        SettingsStore after;
        ASSERT_TRUE(after.Open(dir.Path()));
        EXPECT_TRUE(after.Writable());
        EXPECT_EQ(after.GetString("Owner"), "holder");
    }
}

// ---- Failed flushes ----

// A condition that makes saving fail until it is lifted. Each holds for root too, except where noted.
struct Blocker {
    const char* name;
    const char* mountOptions;  // a tmpfs holds the folder; nullptr: a plain temp folder
    // Plain function pointers, so the lambdas in the table cannot capture. The Tmpfs pointer is
    // null for rows without mount options, and those rows use the data path alone.
    bool (*block)(Tmpfs*, const std::string& data);
    bool (*unblock)(Tmpfs*, const std::string& data);
};

TEST(SettingsStoreTest, FailedFlushKeepsDataAndSucceedsLater) {
    const Blocker blockers[] = {
        {"disk full", "size=256k", [](Tmpfs* t, const std::string&) { return FillUp(t->Path() + "/filler"); },
         [](Tmpfs* t, const std::string&) { return ::unlink((t->Path() + "/filler").c_str()) == 0; }},
        {"read-only file system", "size=1m", [](Tmpfs* t, const std::string&) { return t->Remount(true); },
         [](Tmpfs* t, const std::string&) { return t->Remount(false); }},
        // Root ignores folder permissions, so this row only runs for other users.
        {"folder without write permission", nullptr,
         [](Tmpfs*, const std::string& data) { return ::geteuid() != 0 && ::chmod(data.c_str(), 0555) == 0; },
         [](Tmpfs*, const std::string& data) { return ::chmod(data.c_str(), 0755) == 0; }},
    };
    std::string skipped;
    int ran = 0;
    for (const Blocker& b : blockers) {
        SCOPED_TRACE(b.name);
        TempDir dir;
        // Declared after the TempDir so that it is unmounted before the folder is deleted, and
        // built in place by emplace, as a copy would unmount the same path twice.
        std::optional<Tmpfs> tmpfs;
        std::string data = dir / "data";
        if (b.mountOptions) {
            tmpfs.emplace(dir / "mnt", b.mountOptions);
            if (!tmpfs->Mounted()) {
                skipped += std::string(b.name) + ": cannot mount a tmpfs (" + tmpfs->Problem() + "); ";
                continue;
            }
            data = tmpfs->Path() + "/data";
        } else if (::geteuid() == 0) {
            skipped += std::string(b.name) + ": running as root; ";
            continue;
        }
        ++ran;
        const std::string mainPath = data + "/settings.json";
        {
            SettingsStore store;
            ASSERT_TRUE(store.Open(data));
            store.SetInt("Level", 1);
            store.Flush();
            ASSERT_TRUE(store.LastFlushOk());
            const std::string before = ReadFile(mainPath);

            ASSERT_TRUE(b.block(tmpfs ? &*tmpfs : nullptr, data));
            LogCapture log;
            store.SetInt("Level", 2);
            // Makes the next file about 20 KB larger than the saved one, so on the full disk the
            // save cannot fit into space that is already taken.
            store.SetString("Note", std::string(20000, 'n'));
            store.Flush();
            EXPECT_FALSE(store.LastFlushOk());
            store.Flush();
            EXPECT_FALSE(store.LastFlushOk());
            // Two flushes failed but a single error is logged, so a lasting problem does not fill
            // the log with one line per save.
            EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "one error per run of failures";
            EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Could not save settings"));
            EXPECT_EQ(store.GetInt("Level"), 2);
            EXPECT_EQ(ReadFile(mainPath), before);
            EXPECT_FALSE(fs::exists(data + "/settings.json.tmp"));

            ASSERT_TRUE(b.unblock(tmpfs ? &*tmpfs : nullptr, data));
            // No value is set after the obstacle is lifted, so this succeeds in saving 2 and the
            // note only if the failed flushes left the changes marked as unsaved.
            store.Flush();
            EXPECT_TRUE(store.LastFlushOk());
            EXPECT_TRUE(log.HasContaining(LogLevel::Info, "saved again"));
            store.Close();
        }
        SettingsStore reopened;
        ASSERT_TRUE(reopened.Open(data));
        EXPECT_EQ(reopened.GetInt("Level"), 2);
        EXPECT_EQ(reopened.GetString("Note").size(), 20000u);
    }
    // The test counts as skipped only if no row ran at all. If some ran, it keeps its result and
    // the rows left out are printed.
    if (ran == 0) GTEST_SKIP() << skipped << "mounting needs root with mount rights";
    if (!skipped.empty()) std::cout << "not run here: " << skipped << "\n";
}

}  // namespace
}  // namespace sky
