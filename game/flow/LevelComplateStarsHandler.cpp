#include "flow/LevelComplateStarsHandler.h"

#include "anim/Animator.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameData.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "reflect/Reflect.h"
#include "ui/Image.h"

namespace skylift {

SKY_REGISTER(LevelComplateStarsHandler) {
    r.Field("levelNumber", &LevelComplateStarsHandler::levelNumber);
    r.Field("levelsStars", &LevelComplateStarsHandler::levelsStars);
    r.Field("glowingStars", &LevelComplateStarsHandler::glowingStars);
}

void LightStar(sky::Image& star, const sky::Image& lit) {
    star.sprite = lit.sprite;
    star.SetColor(lit.color);
}

void LevelComplateStarsHandler::OnEnable() {
    if (!GameManager::instance) {
        sky::LogError("LevelComplateStarsHandler: no GameManager; no stars shown, no coins paid");
        return;
    }
    levelNumber = GameManager::instance->currentLevelNumber;
    // This run's stars: a replay that earns fewer than the record shows and pays what it earned.
    const int32_t s = LevelHandler::ShownStars(levelNumber);
    sky::LogNoise("Levels star value" + std::to_string(s));
    // Only a star count pays; a stored value that is none (a hand-edited file) pays nothing.
    if (s < 0 || s > 3) return;
    GameData::AddCoins(s);

    const sky::Image* lit = glowingStars.Get();
    for (size_t i = 0; i < levelsStars.size() && i < 3; ++i) {
        sky::Image* star = levelsStars[i].Get();
        if (!star) continue;
        star->GetObject().SetActive(true);
        if (int32_t(i) < s) {
            if (lit) LightStar(*star, *lit);
            if (auto* anim = star->GetObject().GetComponent<sky::Animator>()) anim->SetEnabled(true);
        }
    }
    if (s == 0)
        sky::LogNoise("All stars false");
    else if (s == 2)
        sky::LogNoise("here is second star true");
    else if (s == 3)
        sky::LogNoise("here is Third star true");
}

}  // namespace skylift
