#pragma once
// Wind past the helicopter: the AudioSource loop on the same object rises in volume and pitch
// with the speed of `body`, from silence at `quietSpeed` to the source's own volume at
// `fullSpeed` (metres a second). While a storm blows it never falls below `stormLevel` of
// that. It starts the loop itself, and only where someone hears it: headless runs skip it.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class AudioSource;
class Rigidbody;
}  // namespace sky

namespace skylift {

class WindNoise : public sky::Component {
public:
    sky::Handle<sky::Rigidbody> body;
    float quietSpeed = 4;
    float fullSpeed = 36;
    float lowPitch = 0.8f;
    float highPitch = 1.3f;
    float stormLevel = 0.35f;
    /// Seconds the level takes to follow a change of speed (about two thirds of the way).
    float response = 0.3f;

    /// The share of the full level for a speed, before smoothing (0..1).
    float LevelFor(float speed) const;
    /// The level the sound is at now (0..1).
    float Level() const { return level_; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    float fullVolume_ = 1;
    float level_ = 0;
    float speedShare_ = 0;
};

}  // namespace skylift
