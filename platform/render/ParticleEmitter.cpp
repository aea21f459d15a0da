/*
 * Moves a cloud of particles per emitter, driven by two tables indexed by the preset: one for
 * motion, used here, and one for looks, handed out by LookOf. Play starts a stream or fires a
 * single burst; Simulate then ages and moves what is alive, drops what has expired and tops up the
 * stream through Spawn. Particles live in world space, so moving the object later does not drag
 * them along.
 */
#include "render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "loop/Engine.h"
#include "render/ActiveList.h"

namespace sky {
namespace {

struct PresetMotion {
    float rate;     ///< per second; Explosion: particles in its one burst
    float life;     ///< seconds (each particle 0.6..1.0 of it)
    Vec3 velocity;  ///< base velocity
    float spread;   ///< random velocity added in every direction
    Vec3 gravity;
    bool burst;
};

// The enum's value is the row index, so the rows must keep the order of ParticlePreset, and a new
// preset needs a row both here and in LookOf.
const PresetMotion& MotionOf(ParticlePreset p) {
    static const PresetMotion kMotions[] = {
        {900, 1.2f, {0, -28, 0}, 0.5f, {0, 0, 0}, false},        // rain
        {60, 0.9f, {0, 3.0f, 0}, 0.8f, {0, 1.5f, 0}, false},     // fire
        {14, 4.0f, {0, 2.0f, 0}, 0.6f, {0.3f, 0.2f, 0}, false},  // smoke
        {90, 0.9f, {0, 2, 0}, 11.0f, {0, -6, 0}, true},          // explosion
        {120, 1.3f, {0, -3, 0}, 0.6f, {0, -9.8f, 0}, false},     // falling water
    };
    return kMotions[int(p)];
}

}  // namespace

const ParticleLook& LookOf(ParticlePreset preset) {
    static const ParticleLook kLooks[] = {
        {{0.8f, 0.85f, 0.95f, 0.5f}, {0.8f, 0.85f, 0.95f, 0.4f}, 0.07f, 0.07f, 12, false},
        {{1.0f, 0.62f, 0.15f, 0.5f}, {0.85f, 0.12f, 0.0f, 0.0f}, 1.1f, 0.4f, 1.3f, true},
        {{0.35f, 0.35f, 0.36f, 0.55f}, {0.55f, 0.55f, 0.57f, 0.0f}, 1.2f, 5.0f, 1, false},
        {{1.0f, 0.9f, 0.5f, 1.0f}, {0.6f, 0.12f, 0.02f, 0.0f}, 1.6f, 3.2f, 1, true},
        {{0.7f, 0.85f, 1.0f, 0.7f}, {0.85f, 0.92f, 1.0f, 0.0f}, 0.5f, 1.3f, 1.6f, false},
    };
    return kLooks[int(preset)];
}

ParticleEmitter::~ParticleEmitter() { ActiveList<ParticleEmitter>::Remove(this); }

void ParticleEmitter::OnEnable() {
    ActiveList<ParticleEmitter>::Add(this);
    if (playOnEnable) Play();
}

void ParticleEmitter::OnDisable() {
    ActiveList<ParticleEmitter>::Remove(this);
    // Without this, an emitter enabled again would still hold the particles of its earlier run.
    particles_.clear();
    emitting_ = false;
}

void ParticleEmitter::OnFrame() {
    // Particles are only ever drawn (their generator is their own): undrawn runs skip them.
    if (!Engine::Get().Drawn()) return;
    Simulate(Engine::Get().DeltaTime());
}

void ParticleEmitter::Play() {
    emitting_ = true;
    spawnDebt_ = 0;
    if (MotionOf(preset).burst) {
        // For a burst, rate is a count: Explosion with rate 0 throws 90 particles at once, still
        // limited by maxParticles.
        Spawn(int(rate > 0 ? rate : MotionOf(preset).rate));
        emitting_ = false;
    }
}

void ParticleEmitter::Stop() { emitting_ = false; }

float ParticleEmitter::Random01() {
    // A private generator keeps particles from disturbing the game's random sequence.
    seed_ = seed_ * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result is at least 0 and always below 1.
    return float(seed_ >> 8) / float(1u << 24);
}

void ParticleEmitter::Spawn(int count) {
    const PresetMotion& m = MotionOf(preset);
    Vec3 origin = GetTransform().Position();
    Quat rot = GetTransform().Rotation();
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        Particle p;
        Vec3 offset((Random01() - 0.5f) * area.x, (Random01() - 0.5f) * area.y, (Random01() - 0.5f) * area.z);
        if (preset == ParticlePreset::Rain) offset.y = area.y * 0.5f;  // rain starts at the top of its box
        p.position = origin + rot * offset;
        Vec3 jitter(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
        // Jitter of up to 0.5 either way, doubled, gives up to spread on each axis. Only the base
        // velocity turns with the object.
        p.velocity = rot * m.velocity + jitter * 2.0f * m.spread;
        p.life = m.life * (0.6f + 0.4f * Random01());
        // Just long enough to fall through the box: a height of 40 at speed 28 gives about 1.43 s.
        if (preset == ParticlePreset::Rain && area.y > 0) p.life = area.y / -m.velocity.y;
        p.size = sizeScale * (0.7f + 0.6f * Random01());
        particles_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0) return;
    const PresetMotion& m = MotionOf(preset);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += m.gravity * dt;
        p.position += p.velocity * dt;
    }
    // Erasing before spawning frees places under maxParticles; new particles start at age 0 and
    // first move in the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!emitting_) return;
    // The fraction carries over: at 60 per second and a dt of 0.016 the debt is 0.96 and spawns
    // none, then 1.92 spawns one and keeps 0.92. Particles refused by maxParticles are not owed
    // later.
    spawnDebt_ += (rate > 0 ? rate : m.rate) * dt;
    int count = int(spawnDebt_);
    spawnDebt_ -= float(count);
    Spawn(count);
}

SKY_REGISTER(ParticleEmitter) {
    r.Field("preset", &ParticleEmitter::preset);
    r.Field("area", &ParticleEmitter::area);
    r.Field("rate", &ParticleEmitter::rate);
    r.Field("sizeScale", &ParticleEmitter::sizeScale);
    r.Field("playOnEnable", &ParticleEmitter::playOnEnable);
    r.Field("maxParticles", &ParticleEmitter::maxParticles);
    r.Method("Play", &ParticleEmitter::Play);
    r.Method("Stop", &ParticleEmitter::Stop);
}

}  // namespace sky
