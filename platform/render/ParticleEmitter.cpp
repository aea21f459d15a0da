/*
 * Moves an emitter's particles on the CPU, with each preset's motion and look taken from tables.
 * Play starts a burst, a steady stream or, with aroundView, a box of drops filled at once around
 * the camera. OnFrame then calls Simulate, which moves particles, handles the floor and its
 * splashes, wraps the box, removes what has expired and finally spawns new ones. Stop ends
 * emission and lets living particles run out, while OnDisable discards them.
 */
#include "render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "loop/Engine.h"
#include "render/ActiveList.h"
#include "render/Camera.h"
#include "render/GraphicsQuality.h"

namespace sky {
namespace {

struct PresetMotion {
    float rate;     ///< per second; a burst: particles in its one burst
    float life;     ///< seconds (each particle 0.6..1.0 of it)
    Vec3 velocity;  ///< base velocity
    float spread;   ///< random velocity added in every direction
    Vec3 gravity;
    bool burst;
    float radial = 0;  ///< speed outwards from the emitter's centre, along the ground
};

const PresetMotion& MotionOf(ParticlePreset p) {
    // Indexed by the preset's number without a range check, so the rows must follow the order of
    // ParticlePreset, and a new preset needs a row here and in LookOf.
    static const PresetMotion kMotions[] = {
        {900, 1.2f, {0, -28, 0}, 0.5f, {0, 0, 0}, false},          // rain
        {60, 0.9f, {0, 3.0f, 0}, 0.8f, {0, 1.5f, 0}, false},       // fire
        {14, 4.0f, {0, 2.0f, 0}, 0.6f, {0.3f, 0.2f, 0}, false},    // smoke
        {90, 0.9f, {0, 2, 0}, 11.0f, {0, -6, 0}, true},            // explosion
        {160, 1.3f, {0, -3, 0}, 0.6f, {0, -9.8f, 0}, false},       // falling water
        {36, 2.4f, {0, 9, 0}, 10.0f, {0, -20, 0}, true},           // debris
        {40, 1.6f, {0, 1.2f, 0}, 1.2f, {0, 0.3f, 0}, false, 9},    // dust blown off the ground
        {50, 1.2f, {0, 1.6f, 0}, 1.4f, {0, -1.0f, 0}, false, 10},  // spray blown off the water
        {0, 0.55f, {0, 3.5f, 0}, 2.2f, {0, -9.8f, 0}, false},      // splash (raised by a floor)
        {0, 0.3f, {0, 0, 0}, 0, {0, 0, 0}, false},                 // lightning (emitted whole)
    };
    return kMotions[int(p)];
}

// Debris lies where it lands: this far below the burst when no floor is set.
constexpr float kDebrisDrop = 1.0f;

}  // namespace

const ParticleLook& LookOf(ParticlePreset preset) {
    using S = ParticleShape;
    // The same row order as the motions in MotionOf.
    static const ParticleLook kLooks[] = {
        {{0.78f, 0.82f, 0.92f, 0.45f}, {0.78f, 0.82f, 0.92f, 0.45f}, 0.03f, 0.03f, 32, false, S::Streak},
        {{1.0f, 0.62f, 0.15f, 0.5f}, {0.85f, 0.12f, 0.0f, 0.0f}, 1.1f, 0.4f, 1.3f, true, S::Glow},
        {{0.3f, 0.3f, 0.31f, 0.6f}, {0.55f, 0.55f, 0.57f, 0.0f}, 1.2f, 5.0f, 1, false, S::Puff},
        {{1.0f, 0.9f, 0.5f, 1.0f}, {0.6f, 0.12f, 0.02f, 0.0f}, 1.6f, 3.2f, 1, true, S::Glow},
        {{0.72f, 0.85f, 1.0f, 0.8f}, {0.88f, 0.94f, 1.0f, 0.3f}, 0.3f, 0.55f, 5, false, S::Streak},
        {{0.17f, 0.15f, 0.13f, 1.0f}, {0.12f, 0.11f, 0.1f, 0.0f}, 0.5f, 0.45f, 1, false, S::Chunk},
        {{0.7f, 0.62f, 0.48f, 0.45f}, {0.78f, 0.72f, 0.6f, 0.0f}, 1.2f, 4.5f, 1, false, S::Puff},
        {{1.0f, 1.0f, 1.0f, 0.42f}, {1.0f, 1.0f, 1.0f, 0.0f}, 0.8f, 3.8f, 1, false, S::Puff},
        {{0.88f, 0.94f, 1.0f, 0.75f}, {1.0f, 1.0f, 1.0f, 0.0f}, 0.35f, 1.3f, 1, false, S::Puff},
        {{0.92f, 0.95f, 1.0f, 1.0f}, {0.7f, 0.78f, 1.0f, 0.0f}, 1.0f, 1.0f, 1, true, S::Bolt},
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
    particles_.clear();
    splashes_.clear();
    emitting_ = false;
}

void ParticleEmitter::OnFrame() {
    // Particles are only ever drawn (their generator is their own): undrawn runs skip them.
    if (!Engine::Get().Drawn()) return;
    Simulate(Engine::Get().DeltaTime());
}

// Scales the number of particles by the quality level; the lower bound keeps a negative share from
// producing negative counts.
float ParticleEmitter::Share() const { return std::max(CurrentQualityProfile().particleShare, 0.0f); }

void ParticleEmitter::Play() {
    emitting_ = true;
    spawnDebt_ = 0;
    const PresetMotion& m = MotionOf(preset);
    if (m.burst) {
        // For a burst the rate is a count: the explosion's 90 become 45 at a share of 0.5.
        // Emission ends at once, so Simulate adds none, and another Play adds a second burst to
        // what is still alive.
        Spawn(int(std::lround((rate > 0 ? rate : m.rate) * Share())));
        emitting_ = false;
    } else if (aroundView) {
        FillAroundView();
    }
}

void ParticleEmitter::Stop() { emitting_ = false; }

void ParticleEmitter::Emit(const Particle& p) {
    // Beyond the limit the particle is dropped silently.
    if (int(particles_.size()) < maxParticles) particles_.push_back(p);
}

float ParticleEmitter::Random01() {
    // A private generator keeps particles from disturbing the game's random sequence.
    seed_ = seed_ * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the result runs from 0 to just below 1.
    return float(seed_ >> 8) / float(1u << 24);
}

Vec3 ParticleEmitter::Centre() const {
    // Without a screen camera the box stays around the emitter itself.
    if (aroundView)
        if (const Camera* view = Camera::ScreenCamera()) return view->GetTransform().Position();
    return GetTransform().Position();
}

void ParticleEmitter::FillAroundView() {
    // As many as fall through the box in the time one takes to cross it.
    const float fall = std::max(std::abs(MotionOf(preset).velocity.y), 1.0f);
    const float perSecond = (rate > 0 ? rate : MotionOf(preset).rate) * Share();
    const int count = std::min(maxParticles, int(perSecond * std::max(area.y, 0.0f) / fall));
    particles_.clear();
    const Vec3 centre = Centre();
    const Vec3 base = MotionOf(preset).velocity;
    const float spread = MotionOf(preset).spread;
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = centre + Vec3((Random01() - 0.5f) * area.x, (Random01() - 0.5f) * area.y,
                                   (Random01() - 0.5f) * area.z);
        p.velocity = base + Vec3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f) * 2.0f * spread;
        // These drops do not age out: Simulate moves those that leave the box back into it, and
        // ends them at its bottom once emission has stopped.
        p.life = std::numeric_limits<float>::infinity();
        p.size = sizeScale * (0.7f + 0.6f * Random01());
        p.seed = Random01();
        particles_.push_back(p);
    }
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
        // The jitter is -0.5..0.5, so doubled and scaled it adds up to the spread in either
        // direction on each axis.
        p.velocity = rot * m.velocity + jitter * 2.0f * m.spread;
        if (m.radial > 0) {
            // Blown outwards along the ground, from the centre of the emitter.
            Vec3 out(offset.x, 0, offset.z);
            // A particle born at the very centre has no outward direction; it takes one of length
            // 1 from its random velocity, which avoids dividing by zero.
            const float len = glm::length(out);
            out = len > 1e-3f ? out / len
                              : Vec3(std::sin(p.velocity.x * 9.0f), 0, std::cos(p.velocity.x * 9.0f));
            // The factor runs from 0.7 to 1.3, so dust with a radial speed of 9 gets 6.3 to 11.7.
            p.velocity += out * m.radial * (0.7f + 0.6f * Random01());
        }
        p.life = m.life * (0.6f + 0.4f * Random01());
        // Replaces the random life by the time needed to cross the box: 14 high at speed 28 is 0.5
        // s. The minus makes the downward speed positive.
        if (preset == ParticlePreset::Rain && area.y > 0) p.life = area.y / -m.velocity.y;
        p.size = sizeScale * (0.7f + 0.6f * Random01());
        p.seed = Random01();
        // About one flame in eight, chosen by the seed.
        if (preset == ParticlePreset::Fire && p.seed < 0.12f) {
            // Embers: small sparks that rise higher and live longer than the flames.
            p.size *= 0.14f;
            p.velocity += Vec3(jitter.x * 3.0f, 2.5f + 2.0f * Random01(), jitter.z * 3.0f);
            p.life *= 1.3f;
        }
        particles_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt) {
    // With no time passing nothing moves, expires or is spawned.
    if (dt <= 0) return;
    const PresetMotion& m = MotionOf(preset);
    const bool lands = preset == ParticlePreset::Debris;
    float ground = floor;
    // Debris without a floor gets one below the emitter; other presets without a floor fall on
    // freely and raise no splashes.
    if (lands && ground == kNoFloor) ground = GetTransform().Position().y - kDebrisDrop;
    const bool splashes = !lands && ground != kNoFloor;
    for (Particle& p : particles_) {
        p.age += dt;
        // Age was already advanced, so a resting piece still disappears at the end of its life.
        // The velocity test lets pieces that start at or below the ground fly up first.
        if (lands && p.position.y <= ground && p.velocity.y <= 0) continue;  // lies where it fell
        p.velocity += m.gravity * dt;
        // Wind shifts the position but is not added to the velocity, so it does not build up from
        // frame to frame.
        p.position += (p.velocity + wind) * dt;
        if (lands && p.position.y < ground) p.position.y = ground;
    }
    if (splashes) {
        const PresetMotion& s = MotionOf(ParticlePreset::Splash);
        for (Particle& p : particles_) {
            if (p.position.y > ground || p.velocity.y >= 0) continue;
            p.age = p.life;  // ends here
            // The drop ends at the floor in either case; splash is the chance that it raises one,
            // and splashes may take up half of maxParticles at most.
            if (Random01() >= splash || int(splashes_.size()) >= maxParticles / 2) continue;
            Particle d;
            // Put on the floor itself, since the drop may have sunk below it within this step.
            d.position = Vec3(p.position.x, ground, p.position.z);
            d.velocity =
                s.velocity + Vec3(Random01() - 0.5f, Random01() * 0.5f, Random01() - 0.5f) * 2.0f * s.spread;
            d.life = s.life * (0.6f + 0.4f * Random01());
            d.size = sizeScale * (0.7f + 0.6f * Random01());
            d.seed = Random01();
            // Kept in a list of their own, so adding one does not disturb the loop over particles_
            // and splashes are not tested against the floor.
            splashes_.push_back(d);
        }
    }
    for (Particle& d : splashes_) {
        d.age += dt;
        d.velocity += MotionOf(ParticlePreset::Splash).gravity * dt;
        d.position += (d.velocity + wind) * dt;
    }
    std::erase_if(splashes_, [](const Particle& p) { return p.age >= p.life; });
    if (aroundView) {
        // The box follows the view: what leaves it comes back in on the other side. Drops that
        // fall out of the bottom come back at the top somewhere else, so no pattern repeats.
        const Vec3 c = Centre();
        const Vec3 half = area * 0.5f;
        auto wrap = [](float v, float centre, float halfSize) {
            // A box without extent on this axis leaves the value alone and avoids a division by
            // zero.
            if (halfSize <= 0) return v;
            const float size = 2 * halfSize;
            // Moves by whole box sizes, however far the view has jumped: with centre 0 and half
            // size 10, 13 becomes -10 + 23 - 20 = -7.
            return centre - halfSize + (v - (centre - halfSize)) -
                   size * std::floor((v - (centre - halfSize)) / size);
        };
        for (Particle& p : particles_) {
            const bool below = p.position.y < c.y - half.y;
            if (below && !emitting_) {
                // Equal age and life meet the removal test below; the life has to be set because
                // it was infinite.
                p.age = p.life = 0;  // stopped: the rain runs out
                continue;
            }
            // The new x and z are drawn before the wrap, which then brings y back to the opposite
            // side.
            if (below || p.position.y > c.y + half.y) {
                p.position.x = c.x + (Random01() - 0.5f) * area.x;
                p.position.z = c.z + (Random01() - 0.5f) * area.z;
            }
            p.position.x = wrap(p.position.x, c.x, half.x);
            p.position.y = wrap(p.position.y, c.y, half.y);
            p.position.z = wrap(p.position.z, c.z, half.z);
        }
    }
    // Comes after the floor and the box, which mark particles as finished, and before spawning, so
    // that their places under maxParticles are free again.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!emitting_ || aroundView) return;
    // The fraction is carried over, so slow rates work at any frame rate: 14 per second at 0.02 s
    // adds 0.28 a frame, and the fourth frame reaches 1.12, spawns one and keeps 0.12.
    spawnDebt_ += (rate > 0 ? rate : m.rate) * Share() * dt;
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
    r.Field("aroundView", &ParticleEmitter::aroundView);
    r.Field("wind", &ParticleEmitter::wind);
    r.Field("floor", &ParticleEmitter::floor);
    r.Field("splash", &ParticleEmitter::splash);
    r.Method("Play", &ParticleEmitter::Play);
    r.Method("Stop", &ParticleEmitter::Stop);
}

}  // namespace sky
