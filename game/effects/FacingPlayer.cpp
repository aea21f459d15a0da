#include "effects/FacingPlayer.h"

#include <cmath>

#include "flow/GameManager.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(FacingPlayer) {}

void FacingPlayer::OnFrame() {
    // Only the picture shows which way it faces.
    if (!sky::Engine::Get().Drawn()) return;
    const GameManager* gm = GameManager::instance;
    const sky::Object* player = gm ? gm->_player.Get() : nullptr;
    if (!player) return;
    sky::Transform& t = GetTransform();
    // One walk up the object's parents for its place and heading (the world has a few dozen of
    // these, nested in their templates, every frame).
    const sky::Mat4 world = t.LocalToWorld();
    const sky::Vec3 own(world[3]), heli = player->GetTransform().Position();
    // The point at the object's own height: a turn about the vertical axis only. Straight above
    // (or at) the object there is no heading to face, so it stays as it is.
    const sky::Vec2 d(heli.x - own.x, heli.z - own.z);
    const float length = glm::length(d);
    if (length < 1e-5f) return;
    const sky::Vec2 want = d / length;
    // Already facing it (the helicopter hovers, or is far away): nothing to move.
    const sky::Vec3 forward = glm::normalize(sky::Vec3(world[2]));
    if (std::abs(forward.y) < 1e-4f && glm::dot(sky::Vec2(forward.x, forward.z), want) > 0.9999999f) return;
    t.SetRotation(glm::angleAxis(std::atan2(want.x, want.y), sky::kUp));
}

}  // namespace skylift
