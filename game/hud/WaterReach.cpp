/*
 * Checks each frame whether the stream's box touches a live box collider of a fire, and switches
 * the water-release button to match. The stream and each collider are turned into oriented world
 * boxes, which a separating axis test compares. The result stays in onTarget_ for other code to
 * read, while the button is left alone on levels without waterTank.
 */
#include "hud/WaterReach.h"

#include <cmath>

#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "missions/FireEndScript.h"
#include "physics/BoxCollider.h"

namespace skylift {

SKY_REGISTER(WaterReach) { r.Field("stream", &WaterReach::stream); }

WorldBox BoxOf(const sky::Transform& t, sky::Vec3 center, sky::Vec3 size) {
    WorldBox b;
    b.centre = t.TransformPoint(center);
    const sky::Quat q = t.Rotation();
    b.axes[0] = q * sky::kRight;
    b.axes[1] = q * sky::kUp;
    b.axes[2] = q * sky::kForward;
    // The absolute value keeps the extents positive under a mirrored scale: size 1 at scale -4
    // gives 2.
    b.half = glm::abs(size * t.LossyScale()) * 0.5f;
    return b;
}

// Tries up to fifteen axes: three face normals of each box and the nine cross products of their
// edges. One axis with a gap between the shadows proves the boxes apart; if none has a gap, they
// overlap.
bool Overlaps(const WorldBox& a, const WorldBox& b) {
    const sky::Vec3 d = b.centre - a.centre;
    auto separated = [&](sky::Vec3 axis) {
        const float len = glm::length(axis);
        if (len < 1e-6f) return false;  // parallel edges: covered by the face axes
        axis /= len;
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::abs(glm::dot(a.axes[i], axis));
            rb += b.half[i] * std::abs(glm::dot(b.axes[i], axis));
        }
        // Strictly greater, so touching boxes overlap: with shadows of half width 1 and 2, centres
        // 3 apart are not separated.
        return std::abs(glm::dot(d, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(a.axes[i]) || separated(b.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(a.axes[i], b.axes[j]))) return false;
    return true;
}

bool WaterReach::FireInReach() const {
    const sky::Transform* s = stream.Get();
    const LevelHandler* level = GameManager::CurrentLevel();
    if (!s || !level) return false;
    const WorldBox reach = BoxOf(*s, sky::Vec3(0), sky::Vec3(1));
    for (const FireEndScript* fire : level->GetObject().GetComponentsInChildren<FireEndScript>()) {
        if (fire->GetObject().Tag() != "fire") continue;
        for (const sky::BoxCollider* volume : fire->GetObject().GetComponents<sky::BoxCollider>())
            if (volume->Live() &&
                Overlaps(reach, BoxOf(volume->GetTransform(), volume->center, volume->size)))
                return true;
    }
    return false;
}

void WaterReach::OnFrame() {
    const LevelHandler* level = GameManager::CurrentLevel();
    onTarget_ = FireInReach();
    // Comes after onTarget_ is set, so OnTarget() stays current on levels where the button is not
    // handled here.
    if (!level || !level->waterTank) return;
    GameManager* gm = GameManager::instance;
    const HelicopterController* heli = gm ? gm->Helicopter() : nullptr;
    const sky::Object* water = heli ? heli->water.Get() : nullptr;
    ShowButton(onTarget_ || (water && water->ActiveInHierarchy()));
}

void WaterReach::OnDisable() {
    onTarget_ = false;
    // Hides the button even if the water still runs, unlike OnFrame.
    if (const LevelHandler* level = GameManager::CurrentLevel(); level && level->waterTank) ShowButton(false);
}

void WaterReach::ShowButton(bool shown) {
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    sky::Object* button = hud ? hud->waterreleaseBtn.Get() : nullptr;
    // Compared with the button's real state, not a remembered one, so a change made elsewhere, as
    // by UiActivator, is overridden on the next call.
    if (button && button->ActiveSelf() != shown) button->SetActive(shown);
}

}  // namespace skylift
