#pragma once
// The build's scene list: the main menu opens first, the game scene follows.

namespace skylift {

inline constexpr int kMenuSceneIndex = 0;
inline constexpr int kGameSceneIndex = 1;

}  // namespace skylift
