// The settings file reader, fed anything as settings.json. Whatever the file holds, the store
// must open without a fault, keep saving, and the next session must read back what was saved.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "Scratch.h"
#include "core/Log.h"
#include "store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

fs::path gDir;

// The file's checksum as the store writes it, so that an input can also be run signed: mutations then reach
// the checks behind the checksum.
std::string Signed(const std::string& text) {
    nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object()) return "";
    root.erase("checksum");
    std::string compact;
    try {
        compact = root.dump();
    } catch (const nlohmann::json::exception&) {
        return "";  // invalid UTF-8 inside: the store reads that as damage anyway
    }
    root["checksum"] = sky::SettingsChecksum(compact);
    return root.dump(2);
}

// Whatever the file holds, the store opens for writing, saves, and the next session reads it.
void Check(const std::string& file) {
    for (const auto& entry : fs::directory_iterator(gDir)) fs::remove_all(entry.path());
    {
        std::ofstream out(gDir / "settings.json", std::ios::binary);
        out << file;
    }
    {
        sky::SettingsStore store;
        if (!store.Open(gDir.string()) || !store.Writable()) std::abort();
        (void)store.GetInt("lastPlayedLevel");
        (void)store.GetString("Name");
        (void)store.HasKey("TutorialOver");
        store.SetInt("fuzz", int(file.size()));
        store.SetString("fuzz text", file.substr(0, 64));
        store.Flush();
        if (!store.LastFlushOk()) std::abort();
        store.Close();
    }
    sky::SettingsStore again;
    if (!again.Open(gDir.string()) || again.GetInt("fuzz") != int(file.size())) std::abort();
    again.Close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::SetLogToStderr(false);
    gDir = fuzz::MakeScratchDir("settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    Check(file);
    if (std::string sign = Signed(file); !sign.empty()) Check(sign);
    return 0;
}
