#pragma once
// Game controller mappings: SDL's built-in ones, then a gamecontrollerdb.txt in the player's
// data folder (beside the settings file) when there is one, then SDL_GAMECONTROLLERCONFIG from
// the environment, each winning over the ones before. SDL reads them when its controller
// support starts, so this is called before the window opens.

#include <cstddef>
#include <string>

namespace sky {

/// Name of the mappings file looked for in the data folder.
inline constexpr const char* kControllerMappingsName = "gamecontrollerdb.txt";
/// Most of that file that is read: the whole community database is well under both.
inline constexpr size_t kMaxControllerMappingsBytes = size_t(2) << 20;
inline constexpr size_t kMaxControllerMappingsLines = 5000;

/// Points SDL at <dataDir>/gamecontrollerdb.txt when it exists and SDL_GAMECONTROLLERCONFIG_FILE
/// does not already name a file. A longer file is cut after its last whole line within the
/// limits (SDL then reads a copy of that part, removed when the game ends); what is not a
/// readable file is skipped; both are logged. Returns the file SDL will read ("" none).
std::string UseControllerMappings(const std::string& dataDir);

}  // namespace sky
