/*
 * Switches a set of mesh renderers between a lit look and their own, and pulses their emissive
 * colour while unlit. Each frame PlacedRight decides, from trigger notices or from the
 * helicopter's position over a box collider, and SetLit acts on the change. Two sets of saved
 * colours are in play: those read in OnFirstFrame are the base of the pulse, while those read at
 * the moment of lighting are what going dark restores.
 */
#include "hud/ZoneGlow.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "loop/Engine.h"
#include "physics/BoxCollider.h"
#include "reflect/Reflect.h"
#include "render/MeshRenderer.h"

namespace skylift {

SKY_REGISTER(ZoneGlow) {
    r.Field("renderers", &ZoneGlow::renderers);
    r.Field("litColor", &ZoneGlow::litColor);
    r.Field("litEmissive", &ZoneGlow::litEmissive);
    r.Field("overhead", &ZoneGlow::overhead);
    r.Field("height", &ZoneGlow::height);
    r.Field("margin", &ZoneGlow::margin);
    r.Field("whileActive", &ZoneGlow::whileActive);
    r.Field("pulse", &ZoneGlow::pulse);
    r.Field("pulsePeriod", &ZoneGlow::pulsePeriod);
}

namespace {

bool IsPlayerObject(const sky::Object* o) { return o && o->Tag() == "Player"; }

// Gives null for an inactive helicopter too, so a zone goes dark even if no exit notice came.
const sky::Object* ActivePlayer() {
    const GameManager* gm = GameManager::instance;
    const sky::Object* heli = gm ? gm->_player.Get() : nullptr;
    return heli && heli->ActiveInHierarchy() ? heli : nullptr;
}

}  // namespace

void ZoneGlow::OnTriggerEnter(const sky::TriggerNotice& notice) {
    if (IsPlayerObject(notice.other)) inside_ = true;
}

void ZoneGlow::OnTriggerExit(const sky::TriggerNotice& notice) {
    if (IsPlayerObject(notice.other)) inside_ = false;
}

void ZoneGlow::OnFirstFrame() {
    if (renderers.empty())
        if (auto* own = GetObject().GetComponent<sky::MeshRenderer>()) renderers.emplace_back(own);
    // Both lists run index for index with renderers; an empty handle gets a blank entry so that
    // later ones do not shift.
    ownColors_.clear();
    ownEmissives_.clear();
    for (const auto& handle : renderers) {
        const sky::MeshRenderer* r = handle.Get();
        ownColors_.push_back(r ? r->color : sky::Color{});
        ownEmissives_.push_back(r ? r->emissive : sky::Color{});
    }
}

void ZoneGlow::OnFrame() {
    SetLit(PlacedRight());
    if (!lit_) Pulse();
}

void ZoneGlow::OnDisable() {
    // Forgets the visit, so a trigger zone needs a new enter notice before it can light again.
    inside_ = false;
    SetLit(false);
    // SetLit restores the emissive colour saved at lighting time, which may be from mid-pulse, so
    // the resting glow is put back here.
    for (size_t i = 0; i < renderers.size() && i < ownEmissives_.size(); ++i)
        if (sky::MeshRenderer* r = renderers[i].Get()) r->emissive = ownEmissives_[i];
}

void ZoneGlow::Pulse() {
    if (pulse <= 0 || pulsePeriod <= 0) return;
    const double phase = sky::Engine::Get().Time() / double(pulsePeriod);
    // Rises from 0 to 1 and falls back once per period: with a period of 1.6, 0.4 seconds gives
    // 0.5 and 0.8 seconds gives 1. Taking just the fraction of the phase keeps the cosine's input
    // small however long the game runs.
    const float wave = 0.5f - 0.5f * float(std::cos(6.283185307179586 * (phase - std::floor(phase))));
    for (size_t i = 0; i < renderers.size() && i < ownEmissives_.size(); ++i) {
        sky::MeshRenderer* r = renderers[i].Get();
        if (!r) continue;
        const sky::Color& own = ownColors_[i];
        const sky::Color& glow = ownEmissives_[i];
        const float k = pulse * wave;
        // Always computed from the saved glow, not the current one, so frames do not add up. At
        // the peak with pulse 0.35, an own red of 0.8 adds 0.28, and each channel stops at 1.
        r->emissive = sky::Color{std::min(1.0f, glow.r + k * own.r), std::min(1.0f, glow.g + k * own.g),
                                 std::min(1.0f, glow.b + k * own.b), glow.a};
    }
}

bool ZoneGlow::PlacedRight() const {
    if (whileActive && !whileActive->ActiveInHierarchy()) return false;
    if (overhead) return Overhead();
    if (!inside_ || !ActivePlayer()) return false;
    // A volume switched off (the pick-up has begun) hears no exit of its own.
    for (const sky::Collider* c : GetObject().GetComponents<sky::Collider>())
        if (c->isTrigger && c->Live()) return true;
    return false;
}

bool ZoneGlow::Overhead() const {
    const sky::Object* heli = ActivePlayer();
    const auto* pad = GetObject().GetComponent<sky::BoxCollider>();
    if (!heli || !pad) return false;
    // In the pad's own space, so that a turned pad (a ship's) is measured along its edges.
    const sky::Vec3 p = GetTransform().InverseTransformPoint(heli->GetTransform().Position());
    const sky::Vec3 half = pad->size * 0.5f;
    const float top = pad->center.y + half.y;
    // A pad 20 wide with margin 2 accepts a centre up to 8 from its middle. A half size below the
    // margin leaves no room, so such a pad never lights. The 0.5 below the top keeps the pad lit
    // for a position slightly under its surface.
    return std::abs(p.x - pad->center.x) <= half.x - margin &&
           std::abs(p.z - pad->center.z) <= half.z - margin && p.y > top - 0.5f && p.y < top + height;
}

bool ZoneGlow::AnyLit() {
    for (const ZoneGlow* glow : sky::Engine::Get().ActiveScene().FindComponents<ZoneGlow>())
        if (glow->lit_) return true;
    return false;
}

void ZoneGlow::SetLit(bool lit) {
    // Needed for more than speed: lighting twice in a row would save the lit colours as the ones
    // to restore.
    if (lit == lit_) return;
    lit_ = lit;
    if (lit) {
        colors_.clear();
        emissives_.clear();
    }
    for (size_t i = 0; i < renderers.size(); ++i) {
        sky::MeshRenderer* r = renderers[i].Get();
        if (lit) {
            colors_.push_back(r ? r->color : sky::Color{});
            emissives_.push_back(r ? r->emissive : sky::Color{});
            if (r) {
                r->color = litColor;
                r->emissive = litEmissive;
            }
        } else if (r && i < colors_.size()) {
            r->color = colors_[i];
            r->emissive = emissives_[i];
        }
    }
}

}  // namespace skylift
