#pragma once
// Camera-facing billboard particles from a few looks. The emitter simulates in world space in
// game time (so pausing freezes it); the renderer draws what is alive.
//   {"type": "ParticleEmitter", "preset": "Fire", "area": [2, 0, 2]}
//   {"type": "ParticleEmitter", "preset": "Rain", "area": [60, 36, 60], "rate": 2500, "aroundView": true}
//   {"type": "ParticleEmitter", "preset": "Explosion"}   (one burst, then it stops)
//   {"type": "ParticleEmitter", "preset": "FallingWater", "floor": 0}   (splashes at y = 0)
//
// An emitter `aroundView` keeps its particles in the box `area` centred on the screen camera:
// what leaves the box on one side comes back on the other, so rain surrounds the view at any
// height and speed. Its `rate` is then the drops a second that would fall through the box; the
// box holds rate x (its height / the fall speed) of them.
// The graphics quality's particle share scales every rate (fewer particles at Low).

#include <cstdint>
#include <limits>
#include <vector>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace sky {

enum class ParticlePreset {
    Rain,
    Fire,
    Smoke,
    Explosion,
    FallingWater,
    Debris,
    Dust,
    Spray,
    Splash,
    Lightning
};

template <>
struct EnumNames<ParticlePreset> {
    static constexpr std::pair<const char*, ParticlePreset> kValues[] = {
        {"Rain", ParticlePreset::Rain},
        {"Fire", ParticlePreset::Fire},
        {"Smoke", ParticlePreset::Smoke},
        {"Explosion", ParticlePreset::Explosion},
        {"FallingWater", ParticlePreset::FallingWater},
        {"Debris", ParticlePreset::Debris},
        {"Dust", ParticlePreset::Dust},
        {"Spray", ParticlePreset::Spray},
        {"Splash", ParticlePreset::Splash},
        {"Lightning", ParticlePreset::Lightning}};
};

/// How a particle is shaded on its quad.
enum class ParticleShape : uint8_t {
    Glow,    ///< a soft round spot, added to what is behind (flames, sparks)
    Puff,    ///< a lumpy ball lit from above, darker below (smoke, dust, spray)
    Streak,  ///< a thin line along its motion (rain, falling water)
    Chunk,   ///< a hard-edged fragment (debris)
    Bolt,    ///< a bright line with a glow around it (lightning)
};

/// How a preset looks over a particle's life.
struct ParticleLook {
    Color startColor, endColor;
    float startSize, endSize;  ///< world units
    float stretch;             ///< length / width of the billboard (streaks > 1)
    bool additive;             ///< glows (fire) rather than covers (smoke)
    ParticleShape shape = ParticleShape::Glow;
};

const ParticleLook& LookOf(ParticlePreset preset);

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float life = 1;
    float size = 1;    ///< per-particle factor on the look's size
    Vec3 axis{0};      ///< a streak's direction when it does not follow its motion (zero: it does)
    float length = 0;  ///< a streak's length in world units (0: the look's size x stretch)
    float seed = 0;    ///< 0..1, varies the shape of each particle
};

class ParticleEmitter : public Component {
public:
    /// No floor: particles fall for ever.
    static constexpr float kNoFloor = -std::numeric_limits<float>::infinity();

    ParticlePreset preset = ParticlePreset::Fire;
    Vec3 area{1, 0, 1};  ///< box around the object that particles start in
    float rate = 0;      ///< particles per second (0: the preset's rate)
    float sizeScale = 1;
    bool playOnEnable = true;
    int32_t maxParticles = 4000;
    /// The box `area` rides with the screen camera and particles wrap around in it.
    bool aroundView = false;
    /// Air moving past: added to the motion of every particle (metres a second).
    Vec3 wind{0};
    /// World height where falling particles end; `splash` of them (0..1) raise a splash there.
    float floor = kNoFloor;
    float splash = 0.5f;

    ~ParticleEmitter() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void Play();
    /// Stops emitting; live particles finish their life.
    void Stop();
    bool Emitting() const { return emitting_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Adds one particle as it is (a lightning stroke's segments), within maxParticles.
    void Emit(const Particle& p);
    /// Advances the simulation (OnFrame calls it with the frame time).
    void Simulate(float dt);
    /// The splashes raised where particles met the floor (drawn as ParticlePreset::Splash).
    const std::vector<Particle>& Splashes() const { return splashes_; }

private:
    void Spawn(int count);
    void FillAroundView();
    Vec3 Centre() const;
    float Random01();
    float Share() const;

    std::vector<Particle> particles_;
    std::vector<Particle> splashes_;
    bool emitting_ = false;
    float spawnDebt_ = 0;
    uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace sky
