/*
 * Settles which mappings file SDL will load by reading and, if need be, setting one SDL hint; no
 * mapping is parsed here.
 */
#include "input/ControllerMappings.h"

#include <SDL.h>

#include <filesystem>

#include "core/Log.h"

namespace sky {

std::string UseControllerMappings(const std::string& dataDir) {
    // A file the user named wins; SDL reads it on its own.
    if (const char* named = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE); named && *named) {
        LogInfo(std::string("controller mappings from ") + named + " (SDL_GAMECONTROLLERCONFIG_FILE)");
        return named;
    }
    std::error_code ec;
    const std::string path = (std::filesystem::path(dataDir) / kControllerMappingsName).string();
    // The error_code overload turns a failed lookup into "no file" instead of an exception.
    if (dataDir.empty() || !std::filesystem::is_regular_file(path, ec)) return "";
    SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLERCONFIG_FILE, path.c_str(), SDL_HINT_NORMAL);
    LogInfo("controller mappings from " + path);
    return path;
}

}  // namespace sky
