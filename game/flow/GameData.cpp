#include "flow/GameData.h"

#include <limits>
#include <string>

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

GameData* GameData::instance = nullptr;

SKY_REGISTER(GameData) {}

void GameData::OnCreate() {
    if (instance && instance != this) {
        sky::Destroy(&GetObject());
        return;
    }
    instance = this;
    // The main menu loads the total too; loading it here as well keeps a game scene that was
    // opened first from writing a total of 0 over the player's saved coins.
    totalCoins = Store().GetInt("Coins");
    sky::Engine::Get().KeepAcrossLoads(&GetObject());
}

void GameData::OnRemove() {
    if (instance == this) instance = nullptr;
}

void GameData::AddCoins(int32_t amount) {
    if (amount < 0) {
        sky::LogError("GameData: a reward of " + std::to_string(amount) + " coins is refused");
        return;
    }
    auto& store = Store();
    if (!instance) sky::LogWarning("GameData: no coin total in this run; the stored total is raised instead");
    const int32_t before = instance ? instance->totalCoins : store.GetInt("Coins");
    // The total stops at the largest count it can hold instead of wrapping round to a debt.
    const int32_t total = before > std::numeric_limits<int32_t>::max() - amount
                              ? std::numeric_limits<int32_t>::max()
                              : before + amount;
    if (total != before + int64_t(amount)) sky::LogWarning("GameData: the coin total is full");
    if (instance) instance->totalCoins = total;
    store.SetInt("Coins", total);
    store.Flush();
}

}  // namespace skylift
