/*
 * Ties a marker in the world to the stored star count of its level and to the LevelManager. The
 * first frame shows the marker's stars and lights the earned ones. Contact with an object tagged
 * "Player" leads to LevelSpawner, which starts the level and then records its number in the
 * GameManager and the store.
 */
#include "flow/LevelNumberSpawner.h"

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelComplateStarsHandler.h"
#include "flow/LevelHandler.h"
#include "flow/LevelManager.h"
#include "hud/GamePlayUiManager.h"
#include "reflect/Reflect.h"
#include "render/MeshRenderer.h"
#include "ui/Image.h"

namespace skylift {

SKY_REGISTER(LevelNumberSpawner) {
    r.Field("levelNumber", &LevelNumberSpawner::levelNumber);
    r.Field("LM", &LevelNumberSpawner::LM);
    r.Field("levelsStars", &LevelNumberSpawner::levelsStars);
    r.Method("LevelSpawner", &LevelNumberSpawner::LevelSpawner);
}

namespace {

// A marker's star is a flat image in the world (a mesh) or a UI image: either takes the look
// of the HUD's lit star.
void LightMarkerStar(sky::Object& star, const sky::Image& lit) {
    if (auto* image = star.GetComponent<sky::Image>()) LightStar(*image, lit);
    if (auto* mesh = star.GetComponent<sky::MeshRenderer>()) {
        mesh->SetColor(lit.color);
        // The glow is 60% of the lit colour, so a channel of 0.5 glows at 0.3.
        mesh->emissive = sky::Color{lit.color.r * 0.6f, lit.color.g * 0.6f, lit.color.b * 0.6f, 1};
    }
}

}  // namespace

void LevelNumberSpawner::OnFirstFrame() {
    const int32_t s = Store().GetInt(LevelHandler::StarKey(levelNumber));
    // A count outside 0 to 3 leaves the stars as the scene set them.
    if (s < 0 || s > 3) return;
    const sky::Image* lit =
        GamePlayUiManager::instance ? GamePlayUiManager::instance->starGlowSprite.Get() : nullptr;
    for (size_t i = 0; i < levelsStars.size() && i < 3; ++i) {
        sky::Object* star = levelsStars[i].Get();
        if (!star) continue;
        star->SetActive(true);
        // With a stored count of 2, stars 0 and 1 are lit and star 2 is shown unlit. Without the
        // HUD's lit star all are shown as they are.
        if (int32_t(i) < s && lit) LightMarkerStar(*star, *lit);
    }
}

void LevelNumberSpawner::OnContactEnter(const sky::ContactNotice& notice) {
    if (!notice.other || notice.other->Tag() != "Player") return;
    LevelSpawner();
}

void LevelNumberSpawner::LevelSpawner() {
    LevelManager* lm = LM.Get();
    // Checked before the call because StartLevel returns no result, and a number outside the list
    // must not be recorded below.
    if (!lm || !lm->HasLevel(levelNumber)) {
        sky::LogError("LevelNumberSpawner: the marker of level " + std::to_string(levelNumber) +
                      " has no level to start");
        return;
    }
    lm->StartLevel(levelNumber);
    if (GameManager::instance) GameManager::instance->currentLevelNumber = levelNumber;
    Store().SetInt("lastPlayedLevel", levelNumber);
}

}  // namespace skylift
