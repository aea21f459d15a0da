#pragma once
// A missile target's health: shown on the HUD's health panel, lowered by each missile hit;
// at 0 the target is destroyed and the level is won.

#include <cstdint>
#include <string>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class HealthHandler : public sky::Component {
public:
    /// An effect created by a hit stays this long (seconds of game time).
    static constexpr float kEffectLife = 3;

    int32_t Health = 100;
    int32_t CurrentHealth = 0;
    /// Template of the blast effect shown on each hit.
    std::string BlastParticles;

    void OnFirstFrame() override;
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;

private:
    /// The missile that hit last: one missile touching the target through several of their
    /// colliders counts once.
    sky::Handle<sky::Object> lastMissile_;
};

}  // namespace skylift
