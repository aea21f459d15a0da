#pragma once
// Player settings that survive closing the game: a flat map from string keys to one int or one
// string each. Changes live in memory and reach disk at Flush() and Close(). The file on disk is
// replaced atomically with a checksum inside, and the previous file is kept as a backup, so a crash
// or power cut at any moment leaves either the old or the new settings, never a mix.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sky {

/// The settings file's checksum of its compact payload text (the file without its "checksum").
std::string SettingsChecksum(std::string_view compactPayload);

/// Folder for the player's saved data: $SKYLIFT_DATA_DIR, else $XDG_DATA_HOME/skylift, else
/// $HOME/.local/share/skylift. The app's --data-dir option takes precedence over all of these.
std::string DefaultDataDir();

class SettingsStore {
public:
    /// The game's store; the app opens it at start and closes it at a clean exit.
    static SettingsStore& Get();

    /// An independent store, in memory only until Open(). Tests make their own; the game uses Get().
    SettingsStore() = default;
    /// Closes the store (saving unsaved changes).
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// 0 when the key is absent or holds a string.
    int GetInt(const std::string& key) const;
    /// "" when the key is absent or holds an int.
    std::string GetString(const std::string& key) const;
    /// Creates or replaces the key; an int replaces a string and vice versa.
    void SetInt(const std::string& key, int value);
    /// Keys and values are UTF-8; invalid bytes are replaced by U+FFFD so the file stays loadable.
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    /// Every key, in sorted order.
    std::vector<std::string> Keys() const;
    void DeleteKey(const std::string& key);
    /// Writes the contents to durable storage now. Never throws; a failure is logged, the data stays
    /// in memory and the next Flush() tries again. Does nothing when nothing changed.
    void Flush();

    /// Loads <dir>/settings.json (creating dir if missing) and takes the folder's lock. A damaged file,
    /// or whatever else stands in the way of the file (a directory, a FIFO, a file that may not be
    /// read), is moved aside; the store then falls back to the backup, then to empty settings. Returns
    /// false when the folder cannot be used or an existing file cannot be read nor moved aside; the
    /// game then runs on in-memory settings that are not saved.
    bool Open(const std::string& dir);
    /// Saves unsaved changes and releases the lock. Values stay readable in memory, but nothing more
    /// is saved until the next Open().
    void Close();
    bool IsOpen() const;
    /// False when this session must not write: not opened, another running instance holds the
    /// folder, or the existing file could not be read (so defaults never overwrite good data).
    bool Writable() const;
    /// True when the latest Flush() or Close() left everything on disk (also when nothing changed).
    bool LastFlushOk() const;
    /// Why this session's progress is not saved, in words for the player ("the folder ... is
    /// read-only"); "" while saving works, and for a store that was never opened.
    std::string SaveProblem() const;

    /// From now on changes stay in memory and nothing is saved (a demo that plays the game);
    /// DropHeldChanges puts every value back as it was when the hold began and saving goes
    /// on. Closing during a hold saves the values from before it.
    void HoldChanges();
    void DropHeldChanges();
    bool ChangesHeld() const;

    /// Changes whenever a value changes (set, deleted, loaded or put back), so that what is
    /// derived from the values can be kept until they change.
    uint64_t Revision() const { return revision_.load(std::memory_order_relaxed); }

private:
    void DropHeldLocked();
    using Value = std::variant<int, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;

    bool FlushLocked();
    bool FlushFailed(const std::string& why);
    bool AcquireLock();
    void ReleaseLock();
    void SetValue(const std::string& key, Value value);
    std::string Path(const char* name) const;

    mutable std::mutex mutex_;
    Entries entries_;
    std::string dir_;
    /// Exact bytes of the main file as loaded or last written; copied to the backup where the
    /// file system has no hard links.
    std::string mainText_;
    int lockFd_ = -1;
    bool open_ = false;
    bool writable_ = false;
    bool dirty_ = false;
    /// The main file on disk is known to be valid, so it may become the backup.
    bool mainGood_ = false;
    bool lastFlushOk_ = true;
    std::string saveProblem_;  ///< see SaveProblem()
    /// The values (and whether they were saved) when HoldChanges began.
    std::optional<Entries> held_;
    bool heldDirty_ = false;
    bool failing_ = false;
    bool warnedNotSaved_ = false;
    bool warnedNoBackup_ = false;
    std::atomic<uint64_t> revision_{0};
};

}  // namespace sky
