#pragma once
// Inside the physics world: the Bullet objects behind bodies and colliders, and the touches
// that notices are made from. Private to platform/physics.

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "scene/Handle.h"
#include "scene/Notices.h"
#include "scene/Object.h"

namespace sky {

struct BodySlot;
struct ColliderSlot;

/// What a Bullet collision object stands for; its user pointer points at one of these.
struct CollisionOwner {
    virtual ~CollisionOwner() = default;
    /// The collider behind a child index reported in a contact (-1 for a single shape).
    virtual ColliderSlot* ColliderAt(int index) const = 0;
};

// Collision groups: who may touch whom is decided here, not by Bullet's static/kinematic split.
enum : int {
    kGroupDynamic = 1,
    kGroupKinematic = 2,
    kGroupStatic = 4,
    kGroupBodyTrigger = 8,
    kGroupStaticTrigger = 16,
    kGroupAll = 31,
};

struct ColliderSlot : CollisionOwner {
    Collider* collider = nullptr;
    Handle<Collider> handle;
    uint64_t id = 0;
    BodySlot* owner = nullptr;  ///< null: static
    bool attached = false;      ///< built into the world
    bool trigger = false;
    ShapeDesc raw;         ///< as described, before scale
    ShapeDesc scaled;      ///< with the object's scale
    uint64_t fullKey = 0;  ///< pose key of the object's whole chain
    uint64_t relKey = 0;   ///< pose key up to the owner's object
    uint64_t epoch = 0;    ///< world structure epoch when last checked
    int order = 0;         ///< collider order on its side
    btTransform relPose;   ///< pose relative to the owner body (body colliders)
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    std::vector<float> heightData;
    std::unique_ptr<btCollisionObject> object;  ///< triggers and unbatched static colliders
    struct StaticBatch* batch = nullptr;
    int batchIndex = -1;
    bool warnedUnsupported = false;

    ColliderSlot* ColliderAt(int) const override { return const_cast<ColliderSlot*>(this); }
    uint64_t SideId() const;
    Object* SideObject() const;
};

struct BodySlot : CollisionOwner {
    Rigidbody* body = nullptr;
    Handle<Rigidbody> handle;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  ///< stands in when no solid collider is attached
    std::vector<ColliderSlot*> solids;           ///< by compound child index
    std::vector<ColliderSlot*> triggers;
    bool dirty = true;
    bool inWorld = false;
    uint64_t poseKey = 0;
    // The settings last given to Bullet.
    float mass = -1;
    bool kinematic = false;
    bool gravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 preStepVelocity{0};

    ColliderSlot* ColliderAt(int index) const override {
        return index >= 0 && size_t(index) < solids.size() ? solids[size_t(index)] : nullptr;
    }
};

/// Static solid colliders of one grid cell, in one compound shape and one collision object.
struct StaticBatch : CollisionOwner {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionObject> object;
    std::vector<ColliderSlot*> children;  ///< by compound child index
    bool dirty = false;
    ColliderSlot* ColliderAt(int index) const override {
        return index >= 0 && size_t(index) < children.size() ? children[size_t(index)] : nullptr;
    }
};

/// One side of a touch as it was last seen (it may be gone by the time a notice goes out).
struct SideInfo {
    uint64_t id = 0;
    Handle<Object> object;
    Handle<Rigidbody> body;
    Handle<Collider> staticCollider;
    bool isBody = false;
    std::string name, tag;
};

struct TriggerTouch {
    Handle<Collider> trigger;
    SideInfo side[2];  ///< [0] the trigger's side, [1] the other side
    struct Candidate {
        Handle<Collider> collider;
        uint64_t began = 0;
        int order = 0;
    };
    std::map<uint64_t, Candidate> others;  ///< colliders of the other side overlapping it
    Handle<Collider> otherCollider;        ///< the first of them
    bool told[2] = {false, false};
};

struct PairContact {
    Handle<Collider> collider[2];  ///< [i] belongs to side i of the touch
    int order[2] = {0, 0};
    uint64_t began = 0;
    struct Point {
        Vec3 point, normal;  ///< normal points from side 1 towards side 0
    };
    std::vector<Point> points;
};

struct ContactTouch {
    SideInfo side[2];  ///< ordered by side id
    std::map<std::pair<uint64_t, uint64_t>, PairContact> pairs;
    Handle<Collider> first[2];  ///< each side's collider in the first contact, for exits
    Vec3 velocity[2] = {Vec3(0), Vec3(0)};
    bool told[2] = {false, false};
};

using TriggerKey = std::pair<uint64_t, uint64_t>;  ///< (trigger collider id, other side id)
using ContactKey = std::pair<uint64_t, uint64_t>;  ///< (lower side id, higher side id)

/// A notice waiting to be delivered. It holds handles: by its turn, anything may be gone.
struct Delivery {
    enum class Kind { TriggerEnter, TriggerStay, TriggerExit, ContactEnter, ContactStay, ContactExit };
    Kind kind = Kind::TriggerEnter;
    bool exit = false;
    bool isTrigger = false;
    std::pair<uint64_t, uint64_t> key{0, 0};
    int sideIndex = 0;  ///< which side of the touch receives it
    SideInfo receiver;  ///< must still be live
    SideInfo other;
    Handle<Collider> thisCollider, otherCollider;
    std::vector<Handle<Collider>> colliders;  ///< must still be live (enter and stay)
    std::vector<Handle<Object>> objects;      ///< must be active and not marked (enter and stay)
    std::vector<Handle<Object>> recipients;   ///< their behaviours get it, each once
    struct Point {
        Vec3 point, normal;
        Handle<Collider> thisCollider, otherCollider;
    };
    std::vector<Point> points;
    Vec3 relativeVelocity{0};
};

struct PhysicsImpl {
    PhysicsImpl();
    ~PhysicsImpl();

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;
    Vec3 gravity{0, -9.81f, 0};

    uint64_t nextId = 1;
    uint64_t step = 0;
    uint64_t epoch = 1;  ///< bumped when a body comes or goes: colliders look for their owner again
    std::map<uint64_t, std::unique_ptr<ColliderSlot>> colliders;
    std::map<uint64_t, std::unique_ptr<BodySlot>> bodies;
    std::map<std::pair<int, int>, std::unique_ptr<StaticBatch>> batches;  ///< by grid cell (x, z)

    std::map<TriggerKey, TriggerTouch> triggerTouches;
    std::map<ContactKey, ContactTouch> contactTouches;
    std::vector<Delivery> pendingExits;  ///< from disabling and removal, delivered next
    bool delivering = false;

    // PhysicsSync.cpp
    void SyncColliders();
    void SyncBodies(float dt);
    void WriteBack();
    void Attach(ColliderSlot& s, BodySlot* owner);
    void Detach(ColliderSlot& s);
    void RebuildBody(BodySlot& b);
    void ApplyBodySettings(BodySlot& b);
    void RemoveBodyFromWorld(BodySlot& b);
    void AddBodyToWorld(BodySlot& b);
    bool BuildShape(ColliderSlot& s);
    BodySlot* FindOwner(const Collider& c) const;
    void FlushBatches();

    // PhysicsNotices.cpp
    void CollectTouches(std::vector<Delivery>& out);
    void Deliver(std::vector<Delivery>& list);
    void EndTouchesOfCollider(uint64_t colliderId);
    void EndTouchesOfSide(uint64_t sideId);
    SideInfo MakeSide(const ColliderSlot& s) const;
    Delivery TriggerDelivery(const TriggerKey& key, const TriggerTouch& t, int side,
                             Delivery::Kind kind) const;
    Delivery ContactDelivery(const ContactKey& key, const ContactTouch& t, int side,
                             Delivery::Kind kind) const;
};

/// A key that changes whenever the object's transform or any ancestor's changes.
uint64_t PoseKey(const Object& o, const Object* stopAt = nullptr);

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace sky
