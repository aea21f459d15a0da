#pragma once
// Keys under which the game keeps player preferences in the settings store.

#include <string>

class GameConstants {
public:
    static inline const std::string PLAYER_PREFS_Store = "Store";
    static inline const std::string PLAYER_PREFS_SelectedHelicopter = "SelectedHelicopter";
    static inline const std::string PLAYER_PREFS_Sound = "Sounds";
    static inline const std::string PLAYER_PREFS_LeftHandedMode = "LeftHandMode";
    /// The helicopter flown until another is selected, owned from the start.
    static inline const std::string DefaultHelicopter = "Bell 407";
};
