/*
 * Gathers the scene's trees once per enabling, then sets a fresh local rotation on each one near
 * the screen camera every drawn frame. The stored `rest` is the base for every lean and the pose
 * StandStraight returns to, so it has to be read while the trees are upright. Losing the storm,
 * the camera or the wind straightens them as disabling does.
 */
#include "effects/WindSway.h"

#include <cmath>

#include "effects/StormWeather.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "render/Camera.h"
#include "scene/Object.h"
#include "scene/Scene.h"

namespace skylift {

SKY_REGISTER(WindSway) {
    r.Field("maxLean", &WindSway::maxLean);
    r.Field("reach", &WindSway::reach);
}

void WindSway::OnEnable() {
    trees_.clear();
    sky::Engine::Get().ActiveScene().ForEachObject([&](sky::Object& o) {
        sky::Transform& t = o.GetTransform();
        bool trunk = false, crown = false;
        for (size_t i = 0; i < t.ChildCount(); ++i) {
            const std::string& name = t.Child(i)->GetObject().Name();
            trunk = trunk || name == "Trunk";
            crown = crown || name == "Crown";
        }
        if (!trunk || !crown) return;
        const sky::Vec3 at = t.Position();
        // The phase comes from the position, so neighbours shiver out of step and a tree keeps its
        // timing when enabled again. At x = 10, z = 10 the sum 9.8 wraps to about 3.52.
        trees_.push_back(
            {&o, t.LocalRotation(), std::fmod(std::abs(at.x * 0.37f + at.z * 0.61f), 6.2831853f), false});
    });
}

void WindSway::OnDisable() { StandStraight(); }

void WindSway::StandStraight() {
    for (Tree& tree : trees_)
        if (sky::Object* o = tree.object.Get(); o && tree.leaning)
            o->GetTransform().SetLocalRotation(tree.rest);
    for (Tree& tree : trees_) tree.leaning = false;
}

void WindSway::OnFrame() {
    if (!sky::Engine::Get().Drawn()) return;
    const StormWeather* storm = StormWeather::instance;
    const sky::Camera* view = sky::Camera::ScreenCamera();
    if (!storm || !view) return StandStraight();
    const sky::Vec3 eye = view->GetTransform().Position();
    const sky::Vec3 wind(storm->wind.x, 0, storm->wind.z);
    const float speed = glm::length(wind);
    // Normalising the cross product of a zero wind would give NaN rotations.
    if (speed < 1e-3f) return StandStraight();
    // Leaning downwind turns "up" towards the wind: about up x wind.
    const sky::Vec3 axis = glm::normalize(glm::cross(sky::Vec3(0, 1, 0), wind));
    const double now = sky::GameTime();
    const float reach2 = reach * reach;
    for (Tree& tree : trees_) {
        sky::Object* o = tree.object.Get();
        if (!o) continue;
        sky::Transform& t = o->GetTransform();
        const sky::Vec3 at = t.Position();
        const sky::Vec2 away(at.x - eye.x, at.z - eye.z);
        if (glm::dot(away, away) > reach2) {
            if (tree.leaning) t.SetLocalRotation(tree.rest);
            tree.leaning = false;
            continue;
        }
        const float gust = storm->GustAt(at, now);
        const float shiver = 0.18f * std::sin(float(now) * (2.4f + 0.5f * gust) + tree.phase);
        // With `maxLean` 7, a gust of 0 leans 1.4 degrees and a gust of 1 leans 7, each with up to
        // 1.26 more or less from the shiver.
        const float lean = glm::radians(maxLean) * (0.2f + 0.8f * gust + shiver);
        const sky::Quat tilt = glm::angleAxis(lean, axis);
        const sky::Transform* parent = t.Parent();
        const sky::Quat up = parent ? parent->Rotation() : sky::Quat(1, 0, 0, 0);
        // The tilt is about a world axis, so it is carried into the parent's space and back.
        // Starting from `rest`, not from the current rotation, keeps the lean from adding up over
        // frames.
        t.SetLocalRotation(glm::inverse(up) * tilt * up * tree.rest);
        tree.leaning = true;
    }
}

}  // namespace skylift
