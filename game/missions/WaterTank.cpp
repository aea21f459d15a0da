#include "missions/WaterTank.h"

#include "anim/Animator.h"
#include "core/Format.h"
#include "core/Log.h"
#include "flow/GameManager.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "missions/MissionLinks.h"
#include "physics/BoxCollider.h"
#include "reflect/Reflect.h"
#include "render/MeshRenderer.h"

namespace skylift {

SKY_REGISTER(WaterTank) {
    r.Field("filling", &WaterTank::filling);
    r.Field("isCounting", &WaterTank::isCounting);
    r.Field("water", &WaterTank::water);
}

namespace {

constexpr float kFull = 100;
// A quarter is exact in binary, so a level counted up from 0 lands on exactly 100 after 400 frames
// and the == test against kFull holds. A step such as 0.1 would gather rounding errors and could
// miss it.
constexpr float kStep = 0.25f;

// Water sources are known by their name, whatever their tag.
bool IsWaterSource(const sky::TriggerNotice& notice) { return notice.otherName == "Water"; }

// The doors close and the water button with them, so that the first press after refilling
// opens the tank again (the button's counter back to its closed start, as the rescue does
// with the ladder's).
void CloseTank() {
    HelicopterController* heli = PlayerHelicopter();
    if (!heli) return;
    if (sky::Animator* door = heli->Left.Get()) door->SetBool("open", false);
    if (sky::Animator* door = heli->right.Get()) door->SetBool("open", false);
    heli->isWaterTankOpen = false;
    heli->OpenWater = 1;
}

}  // namespace

void WaterTank::OnTriggerEnter(const sky::TriggerNotice& notice) {
    if (IsWaterSource(notice)) filling = true;
}

// Setting the flag again matters where two sources overlap: leaving one clears it, and the next
// notice from the other restores it.
void WaterTank::OnTriggerStay(const sky::TriggerNotice& notice) {
    if (IsWaterSource(notice)) filling = true;
}

void WaterTank::OnTriggerExit(const sky::TriggerNotice& notice) {
    if (IsWaterSource(notice)) filling = false;
}

void WaterTank::OnFrame() {
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!hud) return;
    float& level = hud->waterfillCount;

    if (filling && level < kFull) {
        level += kStep;
        SetHudText(&GamePlayUiManager::waterfillText, sky::FormatHash(level));
    }
    // A full tank shows the guide arrow, which leads on to the fire.
    if (level == kFull && GameManager::instance)
        if (sky::Object* arrow = GameManager::instance->FollowArrow.Get();
            arrow && !arrow->Children().empty())
            if (auto* mesh = arrow->Children()[0]->GetComponent<sky::MeshRenderer>()) mesh->SetEnabled(true);

    sky::Object* stream = water.Get();
    if (stream && stream->ActiveSelf() && level > 0) {
        level -= kStep;
        SetHudText(&GamePlayUiManager::waterfillText, sky::FormatHash(level));
        // The last quarter stays in the tank: the stream ends with 0.25 left.
        if (level <= kStep) {
            SetHudText(&GamePlayUiManager::waterfillText, "0");
            CloseTank();
            if (!stream->Children().empty())
                if (auto* box = stream->Children()[0]->GetComponent<sky::BoxCollider>()) sky::Destroy(box);
            stream->SetActive(false);
            sky::LogInfo("water finish");
        }
    }
}

}  // namespace skylift
