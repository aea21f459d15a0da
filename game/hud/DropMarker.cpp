/*
 * Casts a ray straight down on each drawn late frame and lays the ring and the line where it
 * lands. The ray starts at the first active object in hangingFrom, or at the marker's own place
 * when none is active. Colliders in the helicopter's own tree are stepped through, and with no
 * surface found, or one too near, both parts are hidden. Paint then picks the colours from the
 * water reach and the zone glow.
 */
#include "hud/DropMarker.h"

#include "hud/WaterReach.h"
#include "hud/ZoneGlow.h"
#include "loop/Engine.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "reflect/Reflect.h"
#include "render/MeshRenderer.h"

namespace skylift {

SKY_REGISTER(DropMarker) {
    r.Field("ring", &DropMarker::ring);
    r.Field("line", &DropMarker::line);
    r.Field("hangingFrom", &DropMarker::hangingFrom);
    r.Field("waterReach", &DropMarker::waterReach);
    r.Field("color", &DropMarker::color);
    r.Field("emissive", &DropMarker::emissive);
    r.Field("litColor", &DropMarker::litColor);
    r.Field("litEmissive", &DropMarker::litEmissive);
    r.Field("maxDistance", &DropMarker::maxDistance);
    r.Field("minHeight", &DropMarker::minHeight);
}

namespace {

constexpr sky::Vec3 kDown{0, -1, 0};
// Lifted off the surface so that it is not lost in it.
constexpr float kLift = 0.2f;
constexpr float kLineWidth = 1;

void SetShownObject(const sky::Handle<sky::Object>& o, bool shown) {
    if (sky::Object* object = o.Get(); object && object->ActiveSelf() != shown) object->SetActive(shown);
}

}  // namespace

bool DropMarker::Shown() const { return ring && ring->ActiveInHierarchy(); }

// No late frame runs while disabled, so the parts would otherwise stay where they last lay.
void DropMarker::OnDisable() { Hide(); }

void DropMarker::Hide() {
    SetShownObject(ring, false);
    SetShownObject(line, false);
}

void DropMarker::OnLateFrame() {
    // Only ever seen: runs that draw nothing (the headless campaign) skip its ray.
    if (!sky::Engine::Get().Drawn()) return;
    sky::PhysicsWorld* world = sky::PhysicsWorld::Current();
    if (!world || !ring) return;
    // The helicopter's root: the marker sits somewhere inside its tree.
    sky::Transform* heli = &GetTransform();
    while (heli->Parent()) heli = heli->Parent();

    sky::Vec3 from = GetTransform().Position();
    for (const auto& hanging : hangingFrom)
        if (sky::Transform* t = hanging.Get(); t && t->GetObject().ActiveInHierarchy()) {
            from = t->Position();
            break;
        }
    // What the helicopter carries (a container on the magnet) is looked through.
    sky::RaycastHit hit;
    sky::Vec3 origin = from;
    bool found = false;
    // At most four casts, so a deep stack of carried colliders ends in a hidden mark and not in a
    // long loop.
    for (int tries = 0; tries < 4; ++tries) {
        // The length shrinks by what has been passed: with maxDistance 300 and origin 10 below
        // from, 290 is left, so stepping through does not extend the reach.
        if (!world->Raycast(origin, kDown, maxDistance - (from.y - origin.y), &hit)) break;
        if (!hit.collider || !hit.collider->GetTransform().IsChildOf(*heli)) {
            found = true;
            break;
        }
        // Starts again slightly below the hit, so that the next ray does not meet the same surface
        // at once.
        origin = hit.point + kDown * 0.05f;
    }
    if (!found || from.y - hit.point.y < minHeight) {
        Hide();
        return;
    }
    point_ = hit.point;
    SetShownObject(ring, true);
    ring->GetTransform().SetPositionAndRotation(hit.point + sky::Vec3(0, kLift, 0), sky::Quat(1, 0, 0, 0));
    if (sky::Object* l = line.Get()) {
        SetShownObject(line, true);
        const float length = from.y - hit.point.y;
        // With from at height 50 and the hit at 10, the line is centred at 30 and scaled to 40.
        l->GetTransform().SetPositionAndRotation((from + hit.point) * 0.5f, sky::Quat(1, 0, 0, 0));
        l->GetTransform().SetLocalScale(sky::Vec3(kLineWidth, length, kLineWidth));
    }
    const WaterReach* reach = waterReach.Get();
    Paint((reach && reach->ActiveAndEnabled() && reach->OnTarget()) || ZoneGlow::AnyLit());
}

void DropMarker::Paint(bool lit) {
    // Meshes are repainted only when the state flips, and painted_ lets the first call through
    // although lit_ already starts as false.
    if (painted_ && lit == lit_) return;
    painted_ = true;
    lit_ = lit;
    for (const sky::Handle<sky::Object>& part : {ring, line})
        if (sky::Object* o = part.Get())
            for (sky::MeshRenderer* mesh : o->GetComponentsInChildren<sky::MeshRenderer>(true)) {
                mesh->color = lit ? litColor : color;
                mesh->emissive = lit ? litEmissive : emissive;
            }
}

}  // namespace skylift
