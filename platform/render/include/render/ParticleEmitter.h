#pragma once
// Camera-facing billboard particles from a few looks. The emitter simulates in world space in
// game time (so pausing freezes it); the renderer draws what is alive.
//   {"type": "ParticleEmitter", "preset": "Fire", "area": [2, 0, 2]}
//   {"type": "ParticleEmitter", "preset": "Rain", "area": [80, 40, 80], "rate": 1500}
//   {"type": "ParticleEmitter", "preset": "Explosion"}   (one burst, then it stops)

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace sky {

enum class ParticlePreset { Rain, Fire, Smoke, Explosion, FallingWater };

template <>
struct EnumNames<ParticlePreset> {
    static constexpr std::pair<const char*, ParticlePreset> kValues[] = {
        {"Rain", ParticlePreset::Rain},
        {"Fire", ParticlePreset::Fire},
        {"Smoke", ParticlePreset::Smoke},
        {"Explosion", ParticlePreset::Explosion},
        {"FallingWater", ParticlePreset::FallingWater}};
};

/// How a preset looks over a particle's life.
struct ParticleLook {
    Color startColor, endColor;
    float startSize, endSize;  ///< world units
    float stretch;             ///< height / width of the billboard (rain streaks > 1)
    bool additive;             ///< glows (fire) rather than covers (smoke)
};

const ParticleLook& LookOf(ParticlePreset preset);

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float life = 1;
    float size = 1;  ///< per-particle factor on the look's size
};

class ParticleEmitter : public Component {
public:
    ParticlePreset preset = ParticlePreset::Fire;
    Vec3 area{1, 0, 1};  ///< box around the object that particles start in
    float rate = 0;      ///< particles per second (0: the preset's rate)
    float sizeScale = 1;
    bool playOnEnable = true;
    int32_t maxParticles = 4000;

    ~ParticleEmitter() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void Play();
    /// Stops emitting; live particles finish their life.
    void Stop();
    bool Emitting() const { return emitting_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Advances the simulation (OnFrame calls it with the frame time).
    void Simulate(float dt);

private:
    void Spawn(int count);
    float Random01();

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float spawnDebt_ = 0;
    uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace sky
