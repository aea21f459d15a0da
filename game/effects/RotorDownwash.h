#pragma once
// What the rotor and the water stream raise where they meet the world below.
//
// RotorDownwash (on the helicopter): while the rotor turns and the ground or the water is
// within `reach` metres below, `dust` (over land) or `spray` (over water) plays at the spot
// right below, thicker the lower the helicopter hangs and the faster the rotor turns.
// StreamSplash (on the falling water's emitter): the stream ends on the first surface below it
// and splashes there (ParticleEmitter::floor), on roofs and flames as on the ground.
// Only drawn runs look: undrawn runs cast no rays and change nothing.

#include <string>
#include <vector>

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class ParticleEmitter;
}  // namespace sky

namespace skylift {

/// The first surface below `from` within `reach` metres: its height and whether it is water
/// (an object named as one of `waterNames`). False when nothing is within reach.
bool SurfaceBelow(sky::Vec3 from, float reach, const std::vector<std::string>& waterNames, float* height,
                  bool* water);

class RotorDownwash : public sky::Component {
public:
    sky::Handle<sky::ParticleEmitter> dust;
    sky::Handle<sky::ParticleEmitter> spray;
    float reach = 22;
    /// Rotor turn rate (HelicopterController::fansRotationSpeed) at which the wash is full.
    float fullRotor = 40;
    /// The emitters' rates at full wash.
    float dustRate = 45;
    float sprayRate = 60;
    std::vector<std::string> waterNames{"Water", "Sea"};

    void OnFrame() override;
    void OnDisable() override;

    /// The wash's strength for a height above the surface and a rotor rate (0..1).
    float Strength(float height, float rotor) const;

private:
    void Quiet();
};

class StreamSplash : public sky::Component {
public:
    float reach = 40;
    std::vector<std::string> waterNames{"Water", "Sea"};

    void OnFrame() override;
};

}  // namespace skylift
