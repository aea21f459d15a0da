#include "physics/PhysicsWorld.h"

#include <algorithm>

#include "PhysicsImpl.h"
#include "core/Log.h"

namespace sky {
namespace {

PhysicsWorld* gWorld = nullptr;

uint64_t SideOfObject(const btCollisionObject* o) {
    return uint64_t(uint32_t(o->getUserIndex())) | (uint64_t(uint32_t(o->getUserIndex2())) << 32);
}

// Groups and masks first; then the colliders of one side never touch each other.
struct SideFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
        if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        uint64_t s0 = SideOfObject(o0), s1 = SideOfObject(o1);
        return s0 == 0 || s0 != s1;
    }
};

}  // namespace

uint64_t PoseKey(const Object& o, const Object* stopAt) {
    uint64_t h = 1469598103934665603ull;
    for (const Object* p = &o; p && p != stopAt; p = p->Parent()) {
        h = (h ^ p->GetTransform().Version()) * 1099511628211ull;
        h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(p))) * 1099511628211ull;
    }
    return h;
}

uint64_t ColliderSlot::SideId() const { return owner ? owner->id : id; }

Object* ColliderSlot::SideObject() const {
    return owner ? &owner->body->GetObject() : &collider->GetObject();
}

PhysicsImpl::PhysicsImpl() {
    // Bullet's pools of contact manifolds and collision algorithms are made for thousands of
    // touching pairs (some 4 MB); a game world has a few dozen at a time, and pairs beyond the
    // pools are allocated one by one.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    filter = std::make_unique<SideFilter>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static objects keep their bounds until we move them.
    world->setForceUpdateAllAabbs(false);
    world->setGravity(ToBt(gravity));
    // Pushing bodies out of each other moves them without leaving them any velocity, however
    // shallow the overlap: a body resting with its gravity off must not drift away.
    btContactSolverInfo& solverInfo = world->getSolverInfo();
    solverInfo.m_splitImpulse = true;
    solverInfo.m_splitImpulsePenetrationThreshold = 0;
    // Resting bodies settle this deep into what holds them: without it they are pushed out
    // to exactly touching, where rounding parts them now and then (Bullet then drops the pair,
    // and the body falls for a step). Less than one step of falling from rest, so a body set
    // down exactly on the ground sinks in within its first step.
    solverInfo.m_linearSlop = 0.002f;
}

PhysicsImpl::~PhysicsImpl() {
    // Colliders and bodies normally leave with their components; take whatever is left out
    // of Bullet before the world goes.
    for (auto& [id, s] : colliders) {
        if (s->object && s->object->getBroadphaseHandle()) world->removeCollisionObject(s->object.get());
        s->collider->slot_ = nullptr;
    }
    for (auto& [id, b] : bodies) {
        if (b->rb && b->inWorld) world->removeRigidBody(b->rb.get());
        b->body->slot_ = nullptr;
    }
    for (auto& [cell, batch] : batches)
        if (batch->object->getBroadphaseHandle()) world->removeCollisionObject(batch->object.get());
    world.reset();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsImpl>()) {
    if (!gWorld) gWorld = this;
}

PhysicsWorld::~PhysicsWorld() {
    if (gWorld == this) gWorld = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return gWorld; }

PhysicsWorld* AddPhysics(Engine& engine) {
    if (auto* existing = engine.FindSystem<PhysicsWorld>()) return existing;
    return static_cast<PhysicsWorld*>(engine.AddSystem(std::make_unique<PhysicsWorld>()));
}

void PhysicsWorld::SetGravity(Vec3 g) { impl_->gravity = g; }
Vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }
uint64_t PhysicsWorld::StepCount() const { return impl_->step; }
int PhysicsWorld::CollisionObjectCount() const { return impl_->world->getNumCollisionObjects(); }

void PhysicsWorld::PhysicsStep(float stepLength) {
    PhysicsImpl& w = *impl_;
    ++w.step;
    w.SyncColliders();
    w.SyncBodies(stepLength);
    w.FlushBatches();
    w.world->stepSimulation(stepLength, 0, stepLength);
    w.WriteBack();
    std::vector<NoticeEvent> list = std::move(w.pendingExits);
    w.pendingExits.clear();
    w.CollectTouches(list);
    w.Deliver(list);
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.slot_) return;
    PhysicsImpl& w = *impl_;
    if (c.id_ == 0) c.id_ = w.nextId++;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &c;
    slot->sceneObject = &c.GetObject();
    slot->handle = &c;
    slot->id = c.id_;
    c.slot_ = slot.get();
    w.MakeHot(*slot);
    w.colliders[c.id_] = std::move(slot);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    auto* slot = static_cast<ColliderSlot*>(c.slot_);
    if (!slot) return;
    PhysicsImpl& w = *impl_;
    w.EndTouchesOfCollider(slot->id);
    w.Detach(*slot);
    w.Unlist(*slot);
    c.slot_ = nullptr;
    w.colliders.erase(slot->id);
}

void PhysicsWorld::AddBody(Rigidbody& b) {
    if (b.slot_) return;
    PhysicsImpl& w = *impl_;
    if (b.id_ == 0) b.id_ = w.nextId++;
    auto slot = std::make_unique<BodySlot>();
    slot->body = &b;
    slot->handle = &b;
    slot->id = b.id_;
    b.slot_ = slot.get();
    w.bodies[b.id_] = std::move(slot);
    // Colliders at and below it may belong to it now.
    b.GetObject().ForEachInTree([&](Object& o) {
        for (const auto& comp : o.Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->slot_) {
                auto* s = static_cast<ColliderSlot*>(c->slot_);
                s->recheck = true;
                w.MakeHot(*s);
            }
    });
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    auto* slot = static_cast<BodySlot*>(b.slot_);
    if (!slot) return;
    PhysicsImpl& w = *impl_;
    w.EndTouchesOfSide(slot->id);
    // Its colliders go back to looking for an owner at the next step.
    std::vector<ColliderSlot*> members = slot->solids;
    members.insert(members.end(), slot->triggers.begin(), slot->triggers.end());
    for (ColliderSlot* s : members) {
        s->owner = nullptr;
        s->attached = false;
        s->recheck = true;
        w.MakeHot(*s);
        if (s->object && s->object->getBroadphaseHandle()) w.world->removeCollisionObject(s->object.get());
        s->object.reset();
    }
    w.RemoveBodyFromWorld(*slot);
    slot->rb.reset();
    for (ColliderSlot* s : members) {
        s->shape.reset();
        s->meshData.reset();
    }
    b.slot_ = nullptr;
    w.bodies.erase(slot->id);
}

void PhysicsWorld::WatchMoving(Object& root) {
    root.ForEachInTree([&](Object& o) {
        for (const auto& comp : o.Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->slot_)
                impl_->MakeHot(*static_cast<ColliderSlot*>(c->slot_));
    });
}

Rigidbody* PhysicsWorld::BodyOf(const Collider& c) const {
    auto* slot = static_cast<ColliderSlot*>(c.slot_);
    return slot && slot->owner ? slot->owner->body : nullptr;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                           bool hitTriggers) const {
    return CastRay(origin, direction, maxDistance, hit,
                   hitTriggers ? 0 : kGroupBodyTrigger | kGroupStaticTrigger);
}

bool PhysicsWorld::RaycastStatic(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) const {
    return CastRay(origin, direction, maxDistance, hit, kGroupAll & ~kGroupStatic);
}

namespace {

// Closest hit on an object of a group not skipped, remembering the compound child. The
// skipped ones are left out before any shape is tested.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    int skip = 0;
    btVector3 normal;
    const btCollisionObject* object = nullptr;
    int child = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!RayResultCallback::needsCollision(proxy)) return false;
        return !(proxy->m_collisionFilterGroup & skip);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        object = r.m_collisionObject;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    /// What was hit, for a ray of `maxDistance` from `origin` along the unit `direction`.
    void Fill(RaycastHit& hit, Vec3 origin, Vec3 direction, float maxDistance) const {
        auto* owner = static_cast<CollisionOwner*>(object->getUserPointer());
        ColliderSlot* slot = owner ? owner->ColliderAt(child) : nullptr;
        hit.distance = m_closestHitFraction * maxDistance;
        hit.point = origin + direction * hit.distance;
        hit.normal = glm::normalize(FromBt(normal));
        hit.collider = slot ? slot->collider : nullptr;
        hit.body = slot && slot->owner ? slot->owner->body : nullptr;
    }
};

}  // namespace

bool PhysicsWorld::CastRay(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                           int skipGroups) const {
    if (glm::dot(direction, direction) < 1e-12f || maxDistance <= 0) return false;
    direction = glm::normalize(direction);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction * maxDistance);
    ClosestRay cb;
    cb.skip = skipGroups;
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) cb.Fill(*hit, origin, direction, maxDistance);
    return true;
}

void PhysicsWorld::RaycastStaticFan(const Vec3* origins, size_t count, Vec3 direction, float maxDistance,
                                    bool* found, RaycastHit* hits) const {
    for (size_t i = 0; i < count; ++i) found[i] = false;
    if (count == 0 || glm::dot(direction, direction) < 1e-12f || maxDistance <= 0) return;
    direction = glm::normalize(direction);
    const int skip = kGroupAll & ~kGroupStatic;
    // The objects whose boxes meet the box round all the rays: what any of them can hit.
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
    for (size_t i = 0; i < count; ++i)
        for (const Vec3& p : {origins[i], origins[i] + direction * maxDistance}) {
            low.setMin(ToBt(p));
            high.setMax(ToBt(p));
        }
    struct Gather : btBroadphaseAabbCallback {
        ClosestRay filter;
        std::vector<btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override {
            if (filter.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
                objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } gather;
    gather.filter.skip = skip;
    impl_->world->getBroadphase()->aabbTest(low, high, gather);
    // Each ray against each of them, as the world's own ray test does it, leaving out those
    // whose box it misses.
    for (size_t i = 0; i < count; ++i) {
        const btVector3 from = ToBt(origins[i]), to = ToBt(origins[i] + direction * maxDistance);
        btTransform fromPose, toPose;
        fromPose.setIdentity();
        fromPose.setOrigin(from);
        toPose.setIdentity();
        toPose.setOrigin(to);
        btVector3 inverse = to - from;
        for (int axis = 0; axis < 3; ++axis)
            inverse[axis] = inverse[axis] == 0 ? BT_LARGE_FLOAT : 1 / inverse[axis];
        const unsigned int signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
        ClosestRay cb;
        cb.skip = skip;
        for (btCollisionObject* object : gather.objects) {
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
            btScalar lambda = 1;
            if (!btRayAabb2(from, inverse, signs, bounds, lambda, 0, cb.m_closestHitFraction)) continue;
            btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(),
                                            object->getWorldTransform(), cb);
        }
        if (!cb.hasHit()) continue;
        found[i] = true;
        if (hits) cb.Fill(hits[i], origins[i], direction, maxDistance);
    }
}

}  // namespace sky
