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
    const Object* sceneObject = nullptr;  ///< the collider's object (looked at often)
    Handle<Collider> handle;
    uint64_t id = 0;
    BodySlot* owner = nullptr;  ///< null: static
    bool attached = false;      ///< built into the world
    bool trigger = false;
    ShapeDesc raw;         ///< as described, before scale
    ShapeDesc scaled;      ///< with the object's scale
    uint64_t key = 0;      ///< pose key: the whole chain (static) or up to the owner's object
    Vec3 scale{1};         ///< the object's world scale when last built
    bool recheck = true;   ///< look for the owner again at the next check
    int list = -1;         ///< kHot, or the round of resting static colliders it is in
    size_t listIndex = 0;  ///< place in the hot or cold list
    int idleSteps = 0;
    int order = 0;        ///< collider order on its side
    btTransform relPose;  ///< pose relative to the owner body (body colliders)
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
    /// Per side, the behaviours that heard "enter", in that order: they hear the rest of the
    /// touch, and its "exit".
    std::vector<Handle<Component>> heard[2];
    /// Taken out of the touches (it lives on only in its exits and a delivery under way).
    bool ended = false;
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
    std::vector<Handle<Component>> heard[2];  ///< as in TriggerTouch
    bool ended = false;
};

using TriggerKey = std::pair<uint64_t, uint64_t>;  ///< (trigger collider id, other side id)
using ContactKey = std::pair<uint64_t, uint64_t>;  ///< (lower side id, higher side id)

/// A notice waiting for its turn: which touch, which side hears it, and what. A touch that
/// ended travels with its exit; a live one is looked up again when the turn comes (if it is
/// gone by then, an earlier handler ended it and the notice is dropped). Touches are shared,
/// so that one a handler ends stays readable until its delivery is over.
struct NoticeEvent {
    enum class Kind { Enter, Stay, Exit };
    Kind kind = Kind::Enter;
    bool isTrigger = false;
    std::pair<uint64_t, uint64_t> key{0, 0};
    int side = 0;
    std::shared_ptr<TriggerTouch> endedTrigger;
    std::shared_ptr<ContactTouch> endedContact;
};

/// Raw results of one step, sorted before they are merged into the touches.
struct TriggerHit {
    uint64_t trigger, otherSide, other;
    ColliderSlot* triggerSlot;
    ColliderSlot* otherSlot;
};
struct ContactHit {
    uint64_t low, high, lowCollider, highCollider;
    uint32_t seq;
    ColliderSlot* slot[2];
    Vec3 point, normal;  ///< normal points from the higher side towards the lower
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
    std::map<uint64_t, std::unique_ptr<ColliderSlot>> colliders;
    // Colliders checked every step (body colliders, new and recently changed static ones), and
    // resting static colliders, checked a few at a time so a city costs little per step.
    std::vector<ColliderSlot*> hot;
    struct Round {
        std::vector<ColliderSlot*> slots;
        size_t cursor = 0;
        size_t perStep = 0;
    };
    /// [0] batched colliders, [1] single static ones (triggers, meshes, terrain).
    Round rounds[2];
    static constexpr int kHot = 2;
    std::map<uint64_t, std::unique_ptr<BodySlot>> bodies;
    std::map<std::pair<int, int>, std::unique_ptr<StaticBatch>> batches;  ///< by grid cell (x, z)

    std::map<TriggerKey, std::shared_ptr<TriggerTouch>> triggerTouches;
    std::map<ContactKey, std::shared_ptr<ContactTouch>> contactTouches;
    std::vector<NoticeEvent> pendingExits;  ///< from disabling and removal, delivered next
    // Scratch space kept between steps.
    std::vector<TriggerHit> triggerHits;
    std::vector<ContactHit> contactHits;
    std::vector<NoticeEvent> events;
    std::vector<const PairContact*> pairOrder;
    std::vector<Handle<Object>> recipients;
    ContactNotice contactNotice;
    std::vector<StaticBatch*> dirtyBatches;

    // PhysicsSync.cpp
    void SyncColliders();
    /// Brings one collider in line; false when nothing about it changed.
    bool CheckCollider(ColliderSlot& s);
    void MakeHot(ColliderSlot& s);
    void MakeCold(ColliderSlot& s);
    void RunRound(Round& round);
    void Unlist(ColliderSlot& s);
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
    void MarkDirty(StaticBatch& b) {
        if (!b.dirty) dirtyBatches.push_back(&b);
        b.dirty = true;
    }

    // PhysicsNotices.cpp
    void CollectTouches(std::vector<NoticeEvent>& out);
    /// A contact hit for two colliders that touched and are still within the contact offset.
    void NearbyHit(ContactKey sides, std::pair<uint64_t, uint64_t> colliderIds, uint32_t& seq);
    void Deliver(std::vector<NoticeEvent>& list);
    void DeliverOne(const NoticeEvent& e);
    void DeliverTrigger(const NoticeEvent& e, TriggerTouch& t);
    void DeliverContact(const NoticeEvent& e, ContactTouch& t);
    void EndTouchesOfCollider(uint64_t colliderId);
    void EndTouchesOfSide(uint64_t sideId);
    void RefreshSide(SideInfo& side, const ColliderSlot& s) const;
};

/// A key that changes whenever the object's transform or any ancestor's changes.
uint64_t PoseKey(const Object& o, const Object* stopAt = nullptr);

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace sky
