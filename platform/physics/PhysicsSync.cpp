// Bringing Bullet in line with the scene before a step, and the scene with Bullet after it.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "PhysicsImpl.h"
#include "core/Log.h"

namespace sky {
namespace {

constexpr float kBatchCell = 64.0f;  // static colliders are batched per cell of this size
// Lower limit for half extents, radii and the height range of a terrain, so that a collider of
// size zero or a perfectly flat terrain still gives Bullet a shape with some thickness.
constexpr float kMinExtent = 0.001f;

// Scale is left out because a btTransform holds rotation and position; Scaled() puts it into the
// shape's dimensions instead.
btTransform ObjectPose(const Object& o) {
    const Transform& t = o.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

// The collider's own frame in world space: its object's pose moved by the scaled centre.
btTransform ColliderPose(const Collider& c, Vec3 scaledCenter) {
    // The centre arrives already multiplied by the object's scale, so rotation and position are
    // all that is still to be applied.
    const Transform& t = c.GetObject().GetTransform();
    Quat r = t.Rotation();
    return btTransform(ToBt(r), ToBt(t.Position() + r * scaledCenter));
}

// Turns a description in the object's units into one in world units. Sizes and radii of boxes,
// spheres and capsules lose their sign, while the centre keeps it: under a scale of (-3, 1, 1) a
// box of size (2, 1, 1) centred at x = 1 becomes (6, 1, 1) centred at x = -3.
ShapeDesc Scaled(ShapeDesc d, Vec3 scale) {
    Vec3 s = glm::abs(scale);
    d.center *= scale;
    switch (d.kind) {
        case ShapeDesc::Kind::Box:
            d.size = glm::abs(d.size) * s;
            break;
        case ShapeDesc::Kind::Sphere:
            // A Bullet sphere cannot be stretched, so the largest axis wins: radius 1 under a
            // scale of (1, 2, 3) becomes 3.
            d.radius = std::abs(d.radius) * std::max({s.x, s.y, s.z});
            break;
        case ShapeDesc::Kind::Capsule: {
            int a = int(d.axis);
            // The radius grows with the larger of the two axes across the capsule, the height with
            // the axis along it. For a capsule along Y with radius 0.5 and height 2, a scale of
            // (2, 3, 1) gives radius 1 and height 6.
            float across = a == 0 ? std::max(s.y, s.z) : a == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            d.radius = std::abs(d.radius) * across;
            d.height = std::abs(d.height) * s[a];
            break;
        }
        case ShapeDesc::Kind::Mesh:
        case ShapeDesc::Kind::HeightField:
            // The sign is kept here, unlike for a box, so a negative scale mirrors the vertices of
            // a mesh.
            d.size *= scale;  // applied to the data when it is built
            break;
        case ShapeDesc::Kind::None:
            break;
    }
    return d;
}

// Height is ignored, so a cell is a vertical column. The floor matters below zero: x = -10 gives
// cell -1, where a plain cast to int would give 0 and make the cells around the origin twice as
// wide.
std::pair<int, int> CellOf(const btVector3& p) {
    return {int(std::floor(p.x() / kBatchCell)), int(std::floor(p.z() / kBatchCell))};
}

// Bullet's user indices are ints, so the 64-bit id is split into a low and a high half.
// SideOfObject in PhysicsWorld.cpp joins them again for the overlap filter; both must agree on
// which half goes where.
void SetSide(btCollisionObject& o, uint64_t side) {
    o.setUserIndex(int(uint32_t(side)));
    o.setUserIndex2(int(uint32_t(side >> 32)));
}

}  // namespace

// Walks from the collider's object up to the root, and the nearest Rigidbody that has a slot wins.
// One without a slot is not registered with the physics world and is passed over, so a body
// further up can still be found.
BodySlot* PhysicsImpl::FindOwner(const Collider& c) const {
    for (const Object* o = &c.GetObject(); o; o = o->Parent())
        for (const auto& comp : o->Components())
            if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->slot_)
                return static_cast<BodySlot*>(r->slot_);
    return nullptr;
}

// Builds s.shape from s.scaled, and returns false with no shape when there is nothing usable to
// build from. Attach then leaves the collider out of the world and out of its body's lists.
bool PhysicsImpl::BuildShape(ColliderSlot& s) {
    const ShapeDesc& d = s.scaled;
    // The shape goes before the mesh data because a triangle mesh shape keeps a pointer to it.
    s.shape.reset();
    s.meshData.reset();
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            Vec3 half = glm::max(d.size * 0.5f, Vec3(kMinExtent));
            s.shape = std::make_unique<btBoxShape>(ToBt(half));
            break;
        }
        case ShapeDesc::Kind::Sphere:
            s.shape = std::make_unique<btSphereShape>(std::max(d.radius, kMinExtent));
            break;
        case ShapeDesc::Kind::Capsule: {
            float r = std::max(d.radius, kMinExtent);
            // The described height includes both round ends, while Bullet wants the straight part
            // between them. Height 2 with radius 0.5 leaves 1; height 1 with radius 0.5 leaves 0,
            // and anything shorter is held at 0 too.
            float cylinder = std::max(0.0f, d.height - 2 * r);
            if (d.axis == Axis::X)
                s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (d.axis == Axis::Z)
                s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else
                s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            break;
        }
        case ShapeDesc::Kind::Mesh: {
            if (!d.vertices || !d.indices || d.indices->size() < 3) return false;
            // The scaled copy lives in the slot because Bullet reads vertices and indices through
            // pointers. These vectors must not change or move while the shape exists.
            s.meshVertices.clear();
            for (Vec3 v : *d.vertices) {
                Vec3 p = v * d.size;
                s.meshVertices.insert(s.meshVertices.end(), {p.x, p.y, p.z});
            }
            s.meshIndices.clear();
            int n = int(d.vertices->size());
            // Indices left over at the end that do not make a full triangle are dropped: 5 indices
            // give one triangle.
            for (size_t i = 0; i + 2 < d.indices->size(); i += 3) {
                int a = (*d.indices)[i], b = (*d.indices)[i + 1], c = (*d.indices)[i + 2];
                // Bullet does not check indices itself, so one bad index rejects the whole mesh
                // rather than letting it read outside the vertex array.
                if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
                    LogError("mesh collider on \"" + s.collider->GetObject().Name() +
                             "\": index out of range");
                    return false;
                }
                s.meshIndices.insert(s.meshIndices.end(), {a, b, c});
            }
            s.meshData = std::make_unique<btTriangleIndexVertexArray>(
                int(s.meshIndices.size() / 3), s.meshIndices.data(), int(3 * sizeof(int)),
                int(s.meshVertices.size() / 3), s.meshVertices.data(), int(3 * sizeof(float)));
            s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshData.get(), true);
            break;
        }
        case ShapeDesc::Kind::HeightField: {
            if (!d.heights || d.columns < 2 || d.rows < 2 ||
                d.heights->size() != size_t(d.columns) * size_t(d.rows)) {
                LogError("terrain collider on \"" + s.collider->GetObject().Name() +
                         "\": heights do not match columns x rows");
                return false;
            }
            // The shape points into heightData instead of copying it, so the heights are scaled
            // here first and must stay put as long as the shape lives.
            s.heightData.assign(d.heights->begin(), d.heights->end());
            for (float& h : s.heightData) h *= d.size.y;
            auto [lo, hi] = std::minmax_element(s.heightData.begin(), s.heightData.end());
            // Taken after scaling, so the range is in world units and still ordered when the
            // vertical scale is negative. A flat terrain gets a range of kMinExtent instead of
            // zero.
            float minH = *lo, maxH = std::max(*hi, *lo + kMinExtent);
            auto hf = std::make_unique<btHeightfieldTerrainShape>(d.columns, d.rows, s.heightData.data(),
                                                                  minH, maxH, 1, false);
            // Bullet puts samples one unit apart, and n samples span n - 1 gaps: 5 columns over a
            // width of 100 need a spacing of 25.
            hf->setLocalScaling(btVector3(d.size.x / float(d.columns - 1), 1, d.size.z / float(d.rows - 1)));
            s.shape = std::move(hf);
            break;
        }
        case ShapeDesc::Kind::None:
            return false;
    }
    return true;
}

namespace {
// Where Bullet places a shape relative to the collider's frame (height fields are centred).
btTransform ShapeOffset(const ShapeDesc& d, const std::vector<float>& heights) {
    if (d.kind != ShapeDesc::Kind::HeightField || heights.empty()) return btTransform::getIdentity();
    auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    float top = std::max(*hi, *lo + kMinExtent);  // as the shape was built
    // Bullet puts the shape's origin in the middle of its bounds, whereas the collider's frame is
    // at the corner of the first sample. With size 100 x 100 and heights from 0 to 10 the offset
    // is (50, 5, 50). The top must be computed just as in BuildShape, or the ground ends up at the
    // wrong height.
    return btTransform(btQuaternion::getIdentity(), btVector3(d.size.x / 2, (*lo + top) / 2, d.size.z / 2));
}
}  // namespace

// Puts a detached collider where it belongs: into its body's lists, into an object of its own, or
// into the batch of its cell. Expects trigger and scaled to be set already, as CheckCollider does
// between Detach and Attach.
void PhysicsImpl::Attach(ColliderSlot& s, BodySlot* owner) {
    s.owner = owner;
    // Set before anything can fail. A collider that is refused below still counts as attached, so
    // CheckCollider does not try, and log, again at every step but waits until something about it
    // changes.
    s.attached = true;
    bool concave = s.scaled.kind == ShapeDesc::Kind::Mesh || s.scaled.kind == ShapeDesc::Kind::HeightField;
    if (owner && concave) {
        if (!s.warnedUnsupported)
            LogWarning("mesh and terrain colliders are static only; the one on \"" +
                       s.collider->GetObject().Name() + "\" under a rigid body is ignored");
        s.warnedUnsupported = true;
        return;
    }
    if (!BuildShape(s)) return;
    if (owner) {
        (s.trigger ? owner->triggers : owner->solids).push_back(&s);
        // The body's compound is not touched here; SyncBodies rebuilds it later in the same step,
        // once for all the colliders that changed.
        owner->dirty = true;
        return;
    }
    btTransform pose = ColliderPose(*s.collider, s.scaled.center) * ShapeOffset(s.scaled, s.heightData);
    // Triggers need flags and a group of their own, and concave shapes stay separate too. The
    // remaining static colliders, all convex, go into a shared batch further down.
    if (s.trigger || concave) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape.get());
        s.object->setWorldTransform(pose);
        s.object->setUserPointer(static_cast<CollisionOwner*>(&s));
        // The collider's own id is its side, as no body owns it.
        SetSide(*s.object, s.id);
        if (s.trigger)
            s.object->setCollisionFlags(s.object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // An inactive object is skipped when Bullet refreshes bounds, since the world is set not
        // to update all of them. Whoever moves this object must therefore call updateSingleAabb,
        // as CheckCollider does.
        s.object->setActivationState(ISLAND_SLEEPING);
        if (s.trigger)
            world->addCollisionObject(s.object.get(), kGroupStaticTrigger,
                                      kGroupDynamic | kGroupKinematic | kGroupBodyTrigger);
        else
            world->addCollisionObject(s.object.get(), kGroupStatic,
                                      kGroupDynamic | kGroupKinematic | kGroupBodyTrigger);
        return;
    }
    // The origin alone picks the cell; a large collider may reach well beyond it, which is fine
    // because the batch's bounds come from its children's shapes.
    auto& batch = batches[CellOf(pose.getOrigin())];
    if (!batch) {
        batch = std::make_unique<StaticBatch>();
        batch->compound = std::make_unique<btCompoundShape>(true);
        batch->object = std::make_unique<btCollisionObject>();
        batch->object->setCollisionShape(batch->compound.get());
        batch->object->setUserPointer(static_cast<CollisionOwner*>(batch.get()));
        batch->object->setActivationState(ISLAND_SLEEPING);
        // A batch holds colliders of many ids, so it gets side 0, which the overlap filter never
        // treats as equal to another side.
        SetSide(*batch->object, 0);
    }
    s.batch = batch.get();
    // The index is read before the child is added, so it is the one the child will get. Child i of
    // the compound and children[i] must stay the same collider, because a hit on the compound is
    // reported by child index.
    s.batchIndex = batch->compound->getNumChildShapes();
    batch->compound->addChildShape(pose, s.shape.get());
    batch->children.push_back(&s);
    // A new batch is not in the world yet; FlushBatches adds it once it has children.
    MarkDirty(*batch);
}

// Undoes Attach for all of its outcomes, and does nothing harmful to a slot that was never
// attached. Whatever refers to the shape lets go of it first; the shape itself is released at the
// end.
void PhysicsImpl::Detach(ColliderSlot& s) {
    if (s.owner) {
        BodySlot& b = *s.owner;
        auto drop = [&](std::vector<ColliderSlot*>& v) {
            v.erase(std::remove(v.begin(), v.end(), &s), v.end());
        };
        // Both lists are searched, so this does not depend on s.trigger still matching the list
        // the collider was put in.
        drop(b.solids);
        drop(b.triggers);
        if (s.object && s.object->getBroadphaseHandle()) world->removeCollisionObject(s.object.get());
        s.object.reset();
        // The compound still points at this shape: rebuild it now, before the shape goes.
        RebuildBody(b);
    } else if (s.batch) {
        StaticBatch& batch = *s.batch;
        int i = s.batchIndex;
        batch.compound->removeChildShapeByIndex(i);
        // Bullet moved the last child into the gap.
        batch.children[size_t(i)] = batch.children.back();
        batch.children.pop_back();
        // With three children, removing child 1 moves child 2 into its place, and its batchIndex
        // becomes 1. When the last child is removed, i equals the new size and there is nothing to
        // renumber.
        if (size_t(i) < batch.children.size()) batch.children[size_t(i)]->batchIndex = i;
        MarkDirty(batch);
        // Flushed at once, so that the batch's bounds no longer include the shape, or the emptied
        // batch has left the world, before the shape is released.
        FlushBatches();
    } else if (s.object) {
        if (s.object->getBroadphaseHandle()) world->removeCollisionObject(s.object.get());
    }
    s.object.reset();
    s.batch = nullptr;
    s.batchIndex = -1;
    s.owner = nullptr;
    s.attached = false;
    s.shape.reset();
    s.meshData.reset();
}

// Brings the bounds of changed batches up to date in one go, however many of their children
// changed. It has to run before the world steps, or Bullet would look for pairs with the old
// bounds.
void PhysicsImpl::FlushBatches() {
    for (StaticBatch* batch : dirtyBatches) {
        if (!batch->dirty) continue;
        batch->dirty = false;
        batch->compound->recalculateLocalAabb();
        bool inWorld = batch->object->getBroadphaseHandle() != nullptr;
        if (batch->children.empty()) {
            // The empty batch stays in the map, ready for the next collider in its cell.
            if (inWorld) world->removeCollisionObject(batch->object.get());
        } else if (!inWorld) {
            world->addCollisionObject(batch->object.get(), kGroupStatic,
                                      kGroupDynamic | kGroupKinematic | kGroupBodyTrigger);
        } else {
            world->updateSingleAabb(batch->object.get());
        }
    }
    dirtyBatches.clear();
}

// Removes the slot from its list in constant time by moving the last entry into its place. The
// order of a list therefore changes, and code that loops over one must allow for it.
void PhysicsImpl::Unlist(ColliderSlot& s) {
    if (s.list < 0) return;
    std::vector<ColliderSlot*>& list = s.list == kHot ? hot : rounds[s.list].slots;
    s.list = -1;
    if (s.listIndex >= list.size() || list[s.listIndex] != &s) return;
    list[s.listIndex] = list.back();
    // Written before the pop, so it also works when the slot is itself the last entry.
    list[s.listIndex]->listIndex = s.listIndex;
    list.pop_back();
}

void PhysicsImpl::MakeHot(ColliderSlot& s) {
    // Reset even for a slot that is already hot, so that a call from WatchMoving starts the
    // waiting time anew.
    s.idleSteps = 0;
    if (s.list == kHot) return;
    Unlist(s);
    s.list = kHot;
    s.listIndex = hot.size();
    hot.push_back(&s);
}

void PhysicsImpl::MakeCold(ColliderSlot& s) {
    Unlist(s);
    // Round 0 holds batched colliders, round 1 the rest, such as static triggers, meshes and
    // terrains. The smaller group gets its own share of checks and does not wait behind thousands
    // of boxes.
    s.list = s.batch ? 0 : 1;
    std::vector<ColliderSlot*>& list = rounds[s.list].slots;
    s.listIndex = list.size();
    list.push_back(&s);
}

// Compares a collider with what was last given to Bullet and applies the difference: nothing, a
// move, or a full Detach and Attach. Returns true if anything had changed, which the callers use
// to keep it hot.
bool PhysicsImpl::CheckCollider(ColliderSlot& s) {
    Collider& c = *s.collider;
    Object& o = c.GetObject();
    // For a collider on a body the key covers the objects below the body's own, so a moving body
    // does not make its colliders look changed. Without an owner it covers the whole chain of
    // parents.
    uint64_t key = s.owner ? PoseKey(o, &s.owner->body->GetObject()) : PoseKey(o);
    ShapeDesc raw = c.Describe();
    raw.center = c.center;
    bool trig = c.isTrigger;
    // Body colliders: the body's own scale is not in their key.
    Vec3 scale = s.owner || !s.attached || key != s.key ? o.GetTransform().LossyScale() : s.scale;
    // The owner is not looked up on this short path. Reparenting shows in the key, which mixes in
    // the address of each object on the way up; a body that was added or removed shows through
    // recheck.
    if (s.attached && !s.recheck && key == s.key && raw == s.raw && trig == s.trigger && scale == s.scale)
        return false;

    s.recheck = false;
    BodySlot* owner = FindOwner(c);
    ShapeDesc scaled = Scaled(raw, scale);
    // A collider that turns into a trigger (or back) ends what it touched as the other kind.
    if (s.attached && trig != s.trigger) EndTouchesOfCollider(s.id);
    // Compares scaled descriptions, not raw ones: a change that leaves the dimensions and the
    // centre the same needs no new shape.
    bool rebuild = !s.attached || owner != s.owner || trig != s.trigger || !(scaled == s.scaled);
    s.raw = raw;
    s.scale = scale;
    // Computed again because the owner may have changed, and the key above was built with the old
    // one.
    uint64_t newKey = owner ? PoseKey(o, &owner->body->GetObject()) : PoseKey(o);
    if (rebuild) {
        Detach(s);
        s.trigger = trig;
        s.scaled = scaled;
        Attach(s, owner);
    } else if (owner) {
        if (newKey != s.key) owner->dirty = true;  // moved relative to its body
    } else if (newKey != s.key) {
        btTransform pose = ColliderPose(c, s.scaled.center) * ShapeOffset(s.scaled, s.heightData);
        if (s.batch) {
            // Leaving the cell means changing batches, so the collider is taken out and attached
            // again. Moving from x = 60 to x = 70 does this; moving from 10 to 60 does not.
            if (CellOf(pose.getOrigin()) !=
                CellOf(s.batch->compound->getChildTransform(s.batchIndex).getOrigin())) {
                Detach(s);
                s.trigger = trig;
                s.scaled = scaled;
                Attach(s, nullptr);
            } else {
                // The false puts off recomputing the compound's bounds; FlushBatches does it once
                // for all moved children.
                s.batch->compound->updateChildTransform(s.batchIndex, pose, false);
                MarkDirty(*s.batch);
            }
        } else if (s.object) {
            s.object->setWorldTransform(pose);
            world->updateSingleAabb(s.object.get());
        }
    }
    s.key = newKey;
    return true;
}

// Checks the next few slots of a round, going on from where the last step stopped and wrapping at
// the end.
void PhysicsImpl::RunRound(Round& round) {
    std::vector<ColliderSlot*>& slots = round.slots;
    // These have long left the caches: ask for all their memory first, then look.
    size_t count = std::min(round.perStep, slots.size());
    for (size_t k = 0; k < count; ++k) {
        const char* slot = reinterpret_cast<const char*>(slots[(round.cursor + k) % slots.size()]);
        for (int line = 0; line < 4; ++line) __builtin_prefetch(slot + 64 * line);
    }
    // A second pass, because it reads the slots that the first one asked for to find the collider
    // and the object.
    for (size_t k = 0; k < count; ++k) {
        const ColliderSlot* s = slots[(round.cursor + k) % slots.size()];
        const char* c = reinterpret_cast<const char*>(s->collider);
        const char* o = reinterpret_cast<const char*>(s->sceneObject);
        for (int line = 0; line < 2; ++line) __builtin_prefetch(c + 64 * line);
        for (int line = 0; line < 4; ++line) __builtin_prefetch(o + 64 * line);
    }
    // MakeHot shrinks the list during the loop, hence the test for an empty list and the wrap of
    // the cursor on each turn.
    for (size_t n = 0; n < count && !slots.empty(); ++n) {
        if (round.cursor >= slots.size()) round.cursor = 0;
        ColliderSlot& s = *slots[round.cursor];
        if (CheckCollider(s))
            MakeHot(s);  // the last one of the round moved into this place
        else
            ++round.cursor;
    }
}

void PhysicsImpl::SyncColliders() {
    // Every hot collider; a static one that rests for a while goes to a round.
    constexpr int kIdleStepsBeforeRound = 25;
    // Gathered first and moved afterwards, since MakeCold takes entries out of hot and would upset
    // the loop over it.
    std::vector<ColliderSlot*> resting;
    for (size_t i = 0; i < hot.size(); ++i) {
        ColliderSlot& s = *hot[i];
        if (CheckCollider(s))
            s.idleSteps = 0;
        else if (!s.owner && s.attached && ++s.idleSteps > kIdleStepsBeforeRound)
            resting.push_back(&s);
    }
    for (ColliderSlot* s : resting) MakeCold(*s);
    // Resting static colliders are looked at a bounded number per step; one found changed
    // turns hot and is followed every step until it rests again. A city of 2,000 boxes is
    // gone through in about 125 steps, a few dozen triggers in a handful: a resting static
    // collider that starts moving on its own follows within that time. Things that move
    // should carry a kinematic body, or be announced with WatchMoving (the animator does).
    rounds[0].perStep = 16;
    rounds[1].perStep = 4;
    RunRound(rounds[0]);
    RunRound(rounds[1]);
}

void PhysicsImpl::RemoveBodyFromWorld(BodySlot& b) {
    if (b.rb && b.inWorld) world->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void PhysicsImpl::AddBodyToWorld(BodySlot& b) {
    int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    int mask = kGroupAll;
    // Bullet needs a shape on the body even so; with group and mask both 0 the overlap filter
    // refuses any pair with it.
    if (b.solids.empty()) group = mask = 0;  // a body of triggers only: its placeholder touches nothing
    world->addRigidBody(b.rb.get(), group, mask);
    b.inWorld = true;
}

// Makes the compound and the trigger objects of a body anew from its lists, creating the Bullet
// body the first time. On later calls pose and velocity are carried over from Bullet, so adding or
// removing a collider does not stop the body.
void PhysicsImpl::RebuildBody(BodySlot& b) {
    b.dirty = false;
    Object& root = b.body->GetObject();
    // Collider order: the body's own object first, then its descendants in scene order.
    int order = 0;
    std::function<void(Object&)> walk = [&](Object& o) {
        for (const auto& comp : o.Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->slot_) {
                auto* s = static_cast<ColliderSlot*>(c->slot_);
                // Colliders under a nested body have that one as owner and are left out of the
                // count.
                if (s->owner == &b) s->order = order++;
            }
        for (const auto& child : o.Children()) walk(*child);
    };
    walk(root);
    auto byOrder = [](const ColliderSlot* x, const ColliderSlot* y) { return x->order < y->order; };
    std::sort(b.solids.begin(), b.solids.end(), byOrder);
    std::sort(b.triggers.begin(), b.triggers.end(), byOrder);

    btTransform bodyPose = ObjectPose(root);
    btTransform toBody = bodyPose.inverse();
    auto compound = std::make_unique<btCompoundShape>(true);
    for (ColliderSlot* s : b.solids) {
        // Both poses come from the scene, so the result is independent of where Bullet has the
        // body now. Without rotation, a body at x = 10 and a collider at x = 12 give an offset of
        // 2.
        s->relPose = toBody * ColliderPose(*s->collider, s->scaled.center);
        compound->addChildShape(s->relPose, s->shape.get());
    }
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.5f);

    btVector3 velocity = ToBt(b.body->velocity_), spin = ToBt(b.body->angularVelocity_);
    btTransform pose = bodyPose;
    if (b.rb) {
        velocity = b.rb->getLinearVelocity();
        spin = b.rb->getAngularVelocity();
        pose = b.rb->getWorldTransform();
        RemoveBodyFromWorld(b);
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.placeholder.get());
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(static_cast<CollisionOwner*>(&b));
        SetSide(*b.rb, b.id);
        // Gravity is set per body in ApplyBodySettings; without this flag the world would
        // overwrite it for bodies that have it turned off.
        b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.rb->setActivationState(DISABLE_DEACTIVATION);
        // Drag is applied by hand in SyncBodies, so Bullet's own damping stays off.
        b.rb->setDamping(0, 0);
        b.rb->setSleepingThresholds(0, 0);
        b.poseKey = PoseKey(root);
        b.mass = -1;  // settings go in below
    }
    // The body is switched to the new shape before the old compound is destroyed by the assignment
    // below.
    b.rb->setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(b.placeholder.get())
                                             : compound.get());
    b.compound = std::move(compound);
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.rb->setLinearVelocity(velocity);
    b.rb->setAngularVelocity(spin);
    // No real mass is negative, so this makes ApplyBodySettings see a change: it computes the
    // inertia for the new shape and puts the body back into the world.
    b.mass = -1;
    ApplyBodySettings(b);

    for (ColliderSlot* s : b.triggers) {
        s->relPose = toBody * ColliderPose(*s->collider, s->scaled.center);
        if (s->object && s->object->getBroadphaseHandle()) world->removeCollisionObject(s->object.get());
        s->object = std::make_unique<btCollisionObject>();
        s->object->setCollisionShape(s->shape.get());
        s->object->setCollisionFlags(s->object->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
        s->object->setUserPointer(static_cast<CollisionOwner*>(s));
        // Sharing the body's side keeps its triggers from touching its own solids and each other.
        SetSide(*s->object, b.id);
        // Keeps the trigger active, so Bullet refreshes its bounds at each step as the body
        // carries it along.
        s->object->setActivationState(DISABLE_DEACTIVATION);
        s->object->setWorldTransform(pose * s->relPose);
        world->addCollisionObject(s->object.get(), kGroupBodyTrigger, kGroupAll);
    }
}

void PhysicsImpl::ApplyBodySettings(BodySlot& b) {
    Rigidbody& r = *b.body;
    // Held above zero because Bullet takes a mass of 0 to mean an immovable body, and SyncBodies
    // divides by it.
    float mass = std::max(r.mass, 1e-4f);
    bool changed = mass != b.mass || r.isKinematic != b.kinematic;
    if (changed) {
        bool wasIn = b.inWorld;
        // Group and mask are fixed when a body is added, so a switch between kinematic and dynamic
        // needs it taken out and added again.
        RemoveBodyFromWorld(b);
        b.mass = mass;
        b.kinematic = r.isKinematic;
        int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) {
            b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.rb->setMassProps(0, btVector3(0, 0, 0));
            b.rb->setLinearVelocity(btVector3(0, 0, 0));
            b.rb->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            b.rb->setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            b.rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
            b.rb->setMassProps(mass, inertia);
        }
        b.rb->updateInertiaTensor();
        (void)wasIn;
        AddBodyToWorld(b);
        b.gravity = !r.useGravity;  // forces the gravity below to be set again
    }
    if (r.useGravity != b.gravity) {
        b.gravity = r.useGravity;
        // Bullet stores gravity as a force worked out from the current mass, which is why a change
        // of mass has to set it again.
        b.rb->setGravity(b.gravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    }
    if (changed || r.constraints != b.constraints) {
        b.constraints = r.constraints;
        auto keep = [&](RigidbodyConstraints f) { return HasFlag(r.constraints, f) ? 0.0f : 1.0f; };
        using C = RigidbodyConstraints;
        b.rb->setLinearFactor(
            btVector3(keep(C::FreezePositionX), keep(C::FreezePositionY), keep(C::FreezePositionZ)));
        b.rb->setAngularFactor(
            btVector3(keep(C::FreezeRotationX), keep(C::FreezeRotationY), keep(C::FreezeRotationZ)));
        b.rb->updateInertiaTensor();
    }
}

// Gives Bullet the scene's changes to each body before the step. It runs after SyncColliders,
// which marks the bodies whose colliders changed.
void PhysicsImpl::SyncBodies(float dt) {
    for (auto& [id, slotPtr] : bodies) {
        BodySlot& b = *slotPtr;
        if (b.dirty || !b.rb) RebuildBody(b);
        ApplyBodySettings(b);
        if (world->getGravity() != ToBt(gravity)) world->setGravity(ToBt(gravity));
        if (b.gravity && !b.kinematic && b.rb->getGravity() != ToBt(gravity)) b.rb->setGravity(ToBt(gravity));

        Rigidbody& r = *b.body;
        Object& o = r.GetObject();
        uint64_t key = PoseKey(o);
        bool moved = key != b.poseKey;
        // A dynamic body gets its key in WriteBack instead, after Bullet's result has been written
        // to the scene; otherwise that write would look like a teleport at the next step.
        if (b.kinematic) b.poseKey = key;
        btTransform target = moved ? ObjectPose(o) : b.rb->getWorldTransform();
        if (r.hasMovePosition_) target.setOrigin(ToBt(r.movePosition_)), moved = true;
        if (r.hasMoveRotation_) target.setRotation(ToBt(r.moveRotation_)), moved = true;
        if (moved) {
            // A teleport keeps the velocity; a kinematic body gets one from the move.
            b.rb->setWorldTransform(target);
            // For a kinematic body the interpolation pose stays at the old place: Bullet derives
            // the velocity from the difference between the two, and with it pushes what the body
            // touches.
            if (!b.kinematic) b.rb->setInterpolationWorldTransform(target);
        }

        if (!b.kinematic) {
            btVector3 v = r.velocitySet_ ? ToBt(r.velocity_) : b.rb->getLinearVelocity();
            btVector3 w = r.angularVelocitySet_ ? ToBt(r.angularVelocity_) : b.rb->getAngularVelocity();
            const Rigidbody::Accumulator& lin = r.linear_;
            const Rigidbody::Accumulator& ang = r.angular_;
            float inv = 1.0f / b.mass;
            // Forces and accelerations act over the step, impulses and velocity changes at once.
            // With mass 2 and dt 0.02, a force of 10 adds 0.1, while an impulse of 10 adds 5.
            v += ToBt((lin.force * inv + lin.acceleration) * dt + lin.impulse * inv + lin.velocityChange);
            const btMatrix3x3& invInertia = b.rb->getInvInertiaTensorWorld();
            w += invInertia * ToBt(ang.force * dt + ang.impulse) +
                 ToBt(ang.acceleration * dt + ang.velocityChange);
            // Frozen axes have factor 0, so velocity set or gained along them is removed before
            // the step.
            v *= b.rb->getLinearFactor();
            w *= b.rb->getAngularFactor();
            // Dividing slows the body without ever turning it round, however large the drag. A
            // drag of 5 at dt 0.02 divides by 1.1; negative drag counts as 0.
            v *= 1.0f / (1.0f + std::max(0.0f, r.drag) * dt);
            w *= 1.0f / (1.0f + std::max(0.0f, r.angularDrag) * dt);
            b.rb->setLinearVelocity(v);
            b.rb->setAngularVelocity(w);
            // Kept because the step replaces the velocity with the one after contacts.
            b.preStepVelocity = FromBt(v);
        }
        // Cleared for kinematic bodies as well, so forces put on one are dropped and do not pile
        // up until it turns dynamic.
        r.linear_ = {};
        r.angular_ = {};
        r.velocitySet_ = r.angularVelocitySet_ = false;

        // Body triggers are separate objects in the world, so they do not follow the body unless
        // placed here.
        for (ColliderSlot* s : b.triggers)
            if (s->object) s->object->setWorldTransform(b.rb->getWorldTransform() * s->relPose);
    }
}

// Copies Bullet's result into the scene. A kinematic body is led by its Transform and is written
// only where a requested move set it: a position request leaves the rotation alone, and the other
// way round.
void PhysicsImpl::WriteBack() {
    for (auto& [id, slotPtr] : bodies) {
        BodySlot& b = *slotPtr;
        Rigidbody& r = *b.body;
        Transform& t = r.GetObject().GetTransform();
        if (!b.kinematic || r.hasMovePosition_ || r.hasMoveRotation_) {
            const btTransform& pose = b.rb->getWorldTransform();
            Vec3 p = FromBt(pose.getOrigin());
            Quat q = FromBt(pose.getRotation());
            if (!b.kinematic || r.hasMovePosition_) t.SetPosition(p);
            if (!b.kinematic || r.hasMoveRotation_) t.SetRotation(q);
        }
        // The requests were used up in SyncBodies; left set, they would pull the body back to the
        // same place at each step.
        r.hasMovePosition_ = r.hasMoveRotation_ = false;
        r.velocity_ = FromBt(b.rb->getLinearVelocity());
        r.angularVelocity_ = FromBt(b.rb->getAngularVelocity());
    }
    // Keys last: a parent's write moves its children too. A kinematic body keeps the key it was
    // placed by, so that a body it hangs from (a magnet under the flying helicopter) takes it along
    // in the next step.
    for (auto& [id, slotPtr] : bodies)
        if (!slotPtr->kinematic) slotPtr->poseKey = PoseKey(slotPtr->body->GetObject());
}

}  // namespace sky
