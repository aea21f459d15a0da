/*
 * Finds the yaw towards the player's helicopter in the parent's frame and turns towards it by a
 * limited step each frame.
 */
#include "missions/TurretAim.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "loop/Engine.h"

namespace skylift {

SKY_REGISTER(TurretAim) { r.Field("turnSpeed", &TurretAim::turnSpeed); }

void TurretAim::OnFrame() {
    GameManager* gm = GameManager::instance;
    sky::Object* player = gm ? gm->_player.Get() : nullptr;
    if (!player) return;
    sky::Transform& self = GetTransform();
    // The helicopter as seen in the parent's frame, flattened: the turret only turns.
    sky::Vec3 seen = player->GetTransform().Position();
    if (sky::Transform* parent = self.Parent()) seen = parent->InverseTransformPoint(seen);
    const sky::Vec3 d = seen - self.LocalPosition();
    // Straight above or below there is no heading to take, so the turret keeps its own.
    if (d.x * d.x + d.z * d.z < 1e-6f) return;
    const float wanted = glm::degrees(std::atan2(d.x, d.z));
    const float current = self.LocalEulerAngles().y;
    const float step = turnSpeed * sky::DeltaTime();
    // Wrapping picks the short way round: from 170 to -170 the difference of -340 becomes 20.
    const float turn = std::clamp(sky::WrapAngle180(wanted - current), -step, step);
    self.SetLocalEulerAngles(sky::Vec3(0, current + turn, 0));
}

}  // namespace skylift
