#pragma once
// Game controller mappings: SDL's built-in ones, then a gamecontrollerdb.txt in the player's
// data folder (beside the settings file) when there is one, then SDL_GAMECONTROLLERCONFIG from
// the environment, each winning over the ones before. SDL reads them when its controller
// support starts, so this is called before the window opens.

#include <string>

namespace sky {

/// Name of the mappings file looked for in the data folder.
inline constexpr const char* kControllerMappingsName = "gamecontrollerdb.txt";

/// Points SDL at <dataDir>/gamecontrollerdb.txt when it exists and SDL_GAMECONTROLLERCONFIG_FILE
/// does not already name a file. Returns the file SDL will read ("" none) and logs it.
std::string UseControllerMappings(const std::string& dataDir);

}  // namespace sky
