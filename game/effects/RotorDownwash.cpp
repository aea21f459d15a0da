/*
 * Finds the surface under an object and drives particle emitters from it. SurfaceBelow does the
 * ray work for both components: RotorDownwash picks one of two emitters by its answer, places it
 * on the surface and sets its rate from Strength, while StreamSplash only passes the height on as
 * its emitter's floor. Neither keeps state between frames, so each drawn frame decides anew.
 */
#include "effects/RotorDownwash.h"

#include <algorithm>
#include <cmath>

#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "reflect/Reflect.h"
#include "render/ParticleEmitter.h"
#include "scene/Object.h"

namespace skylift {

SKY_REGISTER(RotorDownwash) {
    r.Field("dust", &RotorDownwash::dust);
    r.Field("spray", &RotorDownwash::spray);
    r.Field("reach", &RotorDownwash::reach);
    r.Field("fullRotor", &RotorDownwash::fullRotor);
    r.Field("dustRate", &RotorDownwash::dustRate);
    r.Field("sprayRate", &RotorDownwash::sprayRate);
    r.Field("waterNames", &RotorDownwash::waterNames);
}

SKY_REGISTER(StreamSplash) {
    r.Field("reach", &StreamSplash::reach);
    r.Field("waterNames", &StreamSplash::waterNames);
}

namespace {

// The object's name must match an entry exactly; a null collider is not water.
bool IsWater(const sky::Collider* c, const std::vector<std::string>& names) {
    return c && std::find(names.begin(), names.end(), c->GetObject().Name()) != names.end();
}

}  // namespace

// Writes height and water only when it returns true, so callers set their own defaults first.
bool SurfaceBelow(sky::Vec3 from, float reach, const std::vector<std::string>& waterNames, float* height,
                  bool* water) {
    const sky::PhysicsWorld* world = sky::PhysicsWorld::Current();
    if (!world || reach <= 0) return false;
    const sky::Vec3 down(0, -1, 0);
    sky::RaycastHit ground, any;
    // Bodies (the helicopter itself, what hangs from it) are passed through. Water surfaces are
    // triggers, so a second ray that sees triggers tells water from land; it steps past what
    // moves (the helicopter's own triggers) to the first thing that stands still.
    const bool solid = world->RaycastStatic(from, down, reach, &ground);
    bool wet = false;
    sky::Vec3 start = from;
    // Each moving body in the way uses up one try. After four of them wet stays false and the
    // solid hit, if there is one, decides.
    for (int tries = 0; tries < 4; ++tries) {
        const float left = reach - (from.y - start.y);
        if (left <= 0 || !world->Raycast(start, down, left, &any, true)) break;
        if (!any.body) {
            // Water may lie up to 0.5 m under the solid surface and still count: with ground at
            // 10, water at 9.6 is wet and at 9.4 is not.
            wet = IsWater(any.collider, waterNames) && (!solid || any.point.y >= ground.point.y - 0.5f);
            break;
        }
        // Starts 5 cm below the last hit so that the next ray does not meet the same surface
        // again.
        start = any.point + down * 0.05f;
    }
    if (!solid && !wet) return false;
    // A water volume's top may stand above its surface (the lake's reaches down to its bed):
    // the surface is at most just above the ground under it.
    *height = wet ? (solid ? std::min(any.point.y, ground.point.y + 0.3f) : any.point.y) : ground.point.y;
    *water = wet;
    return true;
}

// The nearness is raised to the power 1.5, so the wash thins quickly with height. At 11 of 22 m
// and full rotor it is 0.5 * 0.707, about 0.35; half the rotor rate halves that.
float RotorDownwash::Strength(float height, float rotor) const {
    if (reach <= 0 || fullRotor <= 0) return 0;
    const float near = std::clamp(1.0f - height / reach, 0.0f, 1.0f);
    const float spin = std::clamp(rotor / fullRotor, 0.0f, 1.0f);
    return near * std::sqrt(near) * spin;
}

void RotorDownwash::Quiet() {
    for (auto* h : {&dust, &spray})
        if (sky::ParticleEmitter* e = h->Get(); e && e->Emitting()) e->Stop();
}

void RotorDownwash::OnDisable() { Quiet(); }

void RotorDownwash::OnFrame() {
    if (!sky::Engine::Get().Drawn()) return;
    const HelicopterController* heli = GetObject().GetComponent<HelicopterController>();
    const float rotor = heli ? heli->fansRotationSpeed : 0.0f;
    const sky::Vec3 at = GetTransform().Position();
    float height = 0;
    bool water = false;
    // Without a controller the rotor counts as 0, which ends here too.
    if (rotor <= 0 || !SurfaceBelow(at, reach, waterNames, &height, &water)) return Quiet();
    const float strength = Strength(at.y - height, rotor);
    sky::ParticleEmitter* on = (water ? spray : dust).Get();
    sky::ParticleEmitter* off = (water ? dust : spray).Get();
    // The other emitter stops before the null check below, so crossing a shore ends the old effect
    // even if the new one is not set.
    if (off && off->Emitting()) off->Stop();
    if (!on) return;
    // With the default reach and a full rotor this cuts the wash off above about 19 m.
    if (strength < 0.05f) {
        if (on->Emitting()) on->Stop();
        return;
    }
    sky::Transform& t = on->GetTransform();
    t.SetPosition({at.x, height + 0.3f, at.z});
    // The identity rotation keeps the emitter level, whatever way it was turned before.
    t.SetRotation(sky::Quat(1, 0, 0, 0));
    on->rate = (water ? sprayRate : dustRate) * strength;
    if (!on->Emitting()) on->Play();
}

void StreamSplash::OnFrame() {
    if (!sky::Engine::Get().Drawn()) return;
    sky::ParticleEmitter* stream = GetObject().GetComponent<sky::ParticleEmitter>();
    if (!stream) return;
    float height = 0;
    bool water = false;
    // The floor is set every drawn frame, so a surface that falls out of reach does not linger as
    // a stale height.
    stream->floor = SurfaceBelow(GetTransform().Position(), reach, waterNames, &height, &water)
                        ? height
                        : sky::ParticleEmitter::kNoFloor;
}

}  // namespace skylift
