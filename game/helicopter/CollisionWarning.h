#pragma once
// Warns the pilot that the hull is about to hit a building at crash speed: while a wall (or
// anything else solid, the world's boundary aside) lies in the helicopter's path within a
// second or so of flight and it flies faster than a hull contact survives, a HUD sign flashes
// and an alarm tone plays. Surfaces that face up are left out: the landing gear meets those
// first, which is a landing and no crash. A run whose frames are never drawn (headless) has
// no pilot to warn: the warning stays off there.

#include <string>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class AudioSource;
}

namespace skylift {

class CollisionWarning : public sky::Component {
public:
    /// The HUD sign, shown flashing while the warning is on.
    sky::Handle<sky::Object> warningSign;
    /// The alarm's clip (a loop).
    std::string warningClip = "synth:warning";
    /// How far ahead the path is searched, in seconds of flight at the present speed.
    float lookAhead = 1.2f;

    /// The warning is on.
    bool warning = false;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    bool Threatened() const;
    void SetWarning(bool on);

    sky::Handle<sky::AudioSource> tone_;
    /// Game time until which the warning stays on after the last threat was seen, so that it
    /// does not flicker.
    double holdUntil_ = 0;
};

}  // namespace skylift
