/*
 * Each frame the person is turned on the spot towards the helicopter, and a contact with an object
 * tagged Player reports the loss to both the game manager and the HUD. Either of these may be
 * absent; the other is still told.
 */
#include "missions/RescueMission.h"

#include "anim/Animator.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "hud/GamePlayUiManager.h"
#include "missions/MissionLinks.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(RescueMission) { r.Field("Anim", &RescueMission::Anim); }

// Replaces whatever the registered field was loaded with.
void RescueMission::OnFirstFrame() { Anim = GetObject().GetComponent<sky::Animator>(); }

void RescueMission::OnFrame() {
    // A helicopter hidden by a cut scene is not there to face.
    const sky::Object* player = PlayerObject();
    if (!player || !player->ActiveInHierarchy()) return;
    sky::Transform& t = GetTransform();
    const sky::Vec3 heli = player->GetTransform().Position();
    // Using the person's own height keeps the aim level, without tilting up towards a flying
    // helicopter.
    t.LookAt(sky::Vec3(heli.x, t.Position().y, heli.z));
}

void RescueMission::OnContactEnter(const sky::ContactNotice& notice) {
    if (!notice.other || notice.other->Tag() != "Player") return;
    sky::LogNoise("heli collided with player");
    if (GameManager* gm = GameManager::instance) gm->GameOver();
    if (GamePlayUiManager* hud = GamePlayUiManager::instance) {
        hud->GameOver();
        SetShown(hud->hitHumanText, true);
    }
}

}  // namespace skylift
