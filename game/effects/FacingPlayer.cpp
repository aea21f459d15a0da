#include "effects/FacingPlayer.h"

#include "flow/GameManager.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(FacingPlayer) {}

void FacingPlayer::OnFrame() {
    const GameManager* gm = GameManager::instance;
    const sky::Object* player = gm ? gm->_player.Get() : nullptr;
    if (!player) return;
    sky::Transform& t = GetTransform();
    const sky::Vec3 own = t.Position(), heli = player->GetTransform().Position();
    // At the object's own height: a turn about the vertical axis only. Straight above (or at)
    // it there is no heading to face, so it stays as it is.
    const sky::Vec3 target(heli.x, own.y, heli.z);
    const sky::Vec3 d = target - own;
    if (d.x * d.x + d.z * d.z < 1e-10f) return;
    // Already facing it (the helicopter hovers, or is far away): nothing to move.
    const sky::Vec3 forward = t.Forward(), want = glm::normalize(d);
    if (glm::dot(forward, want) > 0.9999999f) return;
    t.LookAt(target, sky::kUp);
}

}  // namespace skylift
