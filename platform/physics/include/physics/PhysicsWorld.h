#pragma once
// The physics world (over Bullet), plugged into the engine's loop. Each physics step:
// bodies and colliders are brought in line with the scene (new, changed, moved, removed),
// gathered forces are applied, the world advances one step, dynamic bodies write their pose
// back, and trigger and contact notices (enter, stay, exit) are delivered in a fixed order:
// first the exits of pairs ended since the last step (disabling, deactivation, removal), then
// trigger touches by (trigger collider, other side), then solid contacts by their two sides;
// colliders and bodies are numbered in the order they joined the world, the trigger's side
// (or the lower-numbered side) hears first. Exits caused by handlers go out at the end of
// the same step.

#include <memory>
#include <string>

#include "core/Math.h"
#include "loop/Engine.h"

namespace sky {

class Collider;
class Rigidbody;
struct PhysicsImpl;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
};

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    /// Two solid colliders count as touching while they are at most this far apart (after
    /// the step): a body resting on the ground keeps its contact without being pressed down.
    static constexpr float kContactOffset = 0.02f;

    /// The world of the running engine (null when none was added).
    static PhysicsWorld* Current();

    void PhysicsStep(float stepLength) override;

    void SetGravity(Vec3 g);
    Vec3 Gravity() const;

    /// Closest solid collider along a ray (triggers are skipped unless asked for).
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
                 bool hitTriggers = false) const;

    /// Closest solid collider with no body along a ray: bodies (and triggers) are passed
    /// through, so the ray may start inside one.
    bool RaycastStatic(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr) const;
    /// RaycastStatic for rays that share a direction and a length from nearby origins (the
    /// rim of a lens): one look through the world for all of them. found[i] tells whether
    /// ray i hit, and hits[i] (when given) what, at the same distance as RaycastStatic finds
    /// (of two colliders hit at exactly the same distance, either may be named).
    void RaycastStaticFan(const Vec3* origins, size_t count, Vec3 direction, float maxDistance, bool* found,
                          RaycastHit* hits = nullptr) const;

    /// Number of steps run so far.
    uint64_t StepCount() const;
    /// Collision objects that Bullet holds (static colliders are batched, so far fewer than
    /// colliders in a city).
    int CollisionObjectCount() const;

    /// Tells the world that static colliders at and below this object are about to move
    /// (animation): they are then followed every step instead of in the rounds that check
    /// resting static colliders a few at a time.
    void WatchMoving(Object& root);

    // Called by the components.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    Rigidbody* BodyOf(const Collider& c) const;

private:
    bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, int skipGroups) const;
    std::unique_ptr<PhysicsImpl> impl_;
};

/// Adds a physics world to the engine (once; later calls return the same world).
PhysicsWorld* AddPhysics(Engine& engine);

}  // namespace sky
