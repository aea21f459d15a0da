#include "flow/GameData.h"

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
    auto& store = Store();
    int32_t total;
    if (instance) {
        instance->totalCoins += amount;
        total = instance->totalCoins;
    } else {
        sky::LogWarning("GameData: no coin total in this run; the stored total is raised instead");
        total = store.GetInt("Coins") + amount;
    }
    store.SetInt("Coins", total);
    store.Flush();
}

}  // namespace skylift
