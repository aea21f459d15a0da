#pragma once
// The player's coin total for the whole run. The first GameData created publishes itself and
// survives scene loads; copies that later scenes bring along remove themselves.

#include <cstdint>

#include "scene/Component.h"

namespace skylift {

class GameData : public sky::Component {
public:
    static GameData* instance;

    int32_t totalCoins = 0;

    void OnCreate() override;
    void OnRemove() override;

    /// Adds a reward (0 or more) to the coin total and writes it through to "Coins" with a
    /// flush; the total stops at the largest int32. Without a live GameData the stored total
    /// itself is raised, so no coin is lost.
    static void AddCoins(int32_t amount);
};

}  // namespace skylift
