// Touches and notices: after a step the contact manifolds are read into touches per pair of
// sides (or per trigger and other side); comparing with the last step gives enter, stay and
// exit, which are delivered as a list in a fixed order (by touch key), never from inside
// Bullet. Work per step stays small: hits go into reused arrays, touches persist.
// Two solid colliders touch while they are within the contact offset as the step left them:
// Bullet's points are carried to the new poses, and a pair Bullet let go of (it drops parts of
// compounds the moment they part) is measured directly until it is farther than the offset.

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <limits>
#include <type_traits>

#include "PhysicsImpl.h"

namespace sky {
namespace {

// Trigger points closer than this count as overlapping.
constexpr float kTouchDistance = 0.005f;
// Sorts after every real key: ids are counted up from 1. Once the hits of a step run out, each
// leftover touch compares as lower than this and is ended by the merge.
constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

bool ObjectLive(const Object* o) { return o && o->ActiveInHierarchy() && !o->MarkedForRemoval(); }

bool ColliderLive(const Handle<Collider>& h) {
    Collider* c = h.Get();
    return c && c->InWorld() && ObjectLive(&c->GetObject());
}

// A side is either a whole body or, where there is no body, one static collider, so the second
// check depends on which of the two handles was filled in by RefreshSide.
bool SideLive(const SideInfo& s) {
    if (!ObjectLive(s.object.Get())) return false;
    if (s.isBody) {
        Rigidbody* b = s.body.Get();
        return b && b->InWorld();
    }
    Collider* c = s.staticCollider.Get();
    return c && c->InWorld();
}

// Writes only when the handle resolves to something else, so a touch that goes on for many steps
// keeps its handles as they are.
template <class C>
void SetHandle(Handle<C>& h, C* p) {
    if (h.Get() != p) h = p;
}

// The oldest overlap wins, then the lower collider order, and a full tie goes to the lower id
// because the map is walked in id order. With (began 5, order 2), (began 5, order 0) and (began 7,
// order 0) the second is chosen. Null means there are no candidates; the callers use the result
// unchecked, so they must call this with at least one left.
const TriggerTouch::Candidate* FirstCandidate(const TriggerTouch& t) {
    const TriggerTouch::Candidate* best = nullptr;
    for (auto& [id, c] : t.others)
        if (!best || c.began < best->began || (c.began == best->began && c.order < best->order)) best = &c;
    return best;
}

bool Listening(const Component* c) { return c && c->ActiveAndEnabled() && !c->MarkedForRemoval(); }

// Calls every listening behaviour of the recipients, checking before each call that the notice
// still holds (an earlier handler may have removed, disabled or ended a part of it). A
// behaviour that has not heard of the touch yet hears "enter" first, whatever the step's
// notice; an exit goes to the behaviours that heard the touch. Everything is walked by index
// and through handles, as handlers may add components or end the touch on the way.
template <class V, class F>
void Notify(const std::vector<Handle<Object>>& recipients, std::vector<Handle<Component>>& heard, bool exit,
            V&& valid, F&& call) {
    // An exit ignores the recipients: components added to the object since the touch was last
    // heard must not get an exit for something they never entered.
    if (exit) {
        for (size_t i = 0; i < heard.size(); ++i) {
            Component* c = heard[i].Get();
            if (!Listening(c)) continue;
            if (!valid()) return;
            call(*c, NoticeEvent::Kind::Exit);
        }
        return;
    }
    for (size_t r = 0; r < recipients.size(); ++r) {
        // The object is looked up and its component count read again on every pass, since the
        // handler just called may have destroyed the object or made the component list grow and
        // move.
        for (size_t i = 0;; ++i) {
            Object* o = recipients[r].Get();
            if (!o || i >= o->Components().size()) break;
            Component* c = o->Components()[i].get();
            if (!Listening(c)) continue;
            if (!valid()) return;
            bool first = std::none_of(heard.begin(), heard.end(),
                                      [c](const Handle<Component>& h) { return h.Get() == c; });
            // Recorded before the call, not after: if the handler ends the touch, the exit is
            // queued only when this list is not empty, and it must reach this very component.
            if (first) heard.emplace_back(c);
            call(*c, first ? NoticeEvent::Kind::Enter : NoticeEvent::Kind::Stay);
        }
    }
}

// Keeps the order of first insertion and drops repeats. An object listed twice would have its
// behaviours called twice in one step, the second time with a stay right after the enter.
void AddRecipient(std::vector<Handle<Object>>& v, Object* o) {
    if (!o) return;
    for (const Handle<Object>& h : v)
        if (h.Get() == o) return;
    v.emplace_back(o);
}

// What an ended touch keeps for its exits.
void EndTouch(TriggerTouch& t) { t.ended = true; }
void EndTouch(ContactTouch& t) {
    t.ended = true;
    t.pairs.clear();
}
NoticeEvent ExitNotice(std::pair<uint64_t, uint64_t> key, int side, std::shared_ptr<TriggerTouch> t) {
    return {NoticeEvent::Kind::Exit, true, key, side, std::move(t), nullptr};
}
NoticeEvent ExitNotice(std::pair<uint64_t, uint64_t> key, int side, std::shared_ptr<ContactTouch> t) {
    return {NoticeEvent::Kind::Exit, false, key, side, nullptr, std::move(t)};
}
TriggerKey KeyOf(const TriggerHit& h) { return {h.trigger, h.otherSide}; }
ContactKey KeyOf(const ContactHit& h) { return {h.low, h.high}; }

// Merges this step's hits, sorted by key and grouped by it, with the touches of the last step
// (a map by the same key): a touch with no hits now ends, with an exit for each side that heard
// it; a key with hits makes a touch or keeps it, `update(touch, fresh, first, end)` brings it up
// to date from its hits [first, end), and both sides get "enter" or "stay".
template <class Touch, class Hit, class Update>
void MergeTouches(std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<Touch>>& touches,
                  const std::vector<Hit>& hits, Update update, std::vector<NoticeEvent>& out) {
    using Key = std::pair<uint64_t, uint64_t>;
    constexpr bool isTrigger = std::is_same_v<Touch, TriggerTouch>;
    auto it = touches.begin();
    size_t i = 0, n = hits.size();
    while (it != touches.end() || i < n) {
        const Key hk = i < n ? KeyOf(hits[i]) : Key{kNone, kNone};
        if (it != touches.end() && it->first < hk) {
            std::shared_ptr<Touch> ended = std::move(it->second);
            EndTouch(*ended);
            for (int side = 0; side < 2; ++side)
                if (!ended->heard[side].empty()) out.push_back(ExitNotice(it->first, side, ended));
            it = touches.erase(it);
            continue;
        }
        size_t j = i;
        while (j < n && KeyOf(hits[j]) == hk) ++j;
        const bool fresh = it == touches.end() || it->first != hk;
        if (fresh) it = touches.emplace_hint(it, hk, std::make_shared<Touch>());
        update(*it->second, fresh, i, j);
        const auto kind = fresh ? NoticeEvent::Kind::Enter : NoticeEvent::Kind::Stay;
        for (int side = 0; side < 2; ++side) out.push_back({kind, isTrigger, hk, side, nullptr, nullptr});
        ++it;
        i = j;
    }
}

}  // namespace

// Identity is rewritten only when the side or its object changed, but name and tag are compared
// each time, as they can change during a touch and an exit may need them after the object is gone.
// The slot's side object must exist here; it is used without a null check.
void PhysicsImpl::RefreshSide(SideInfo& side, const ColliderSlot& s) const {
    Object* o = s.SideObject();
    if (side.id != s.SideId() || side.object.Get() != o) {
        side.id = s.SideId();
        side.object = o;
        side.isBody = s.owner != nullptr;
        side.body = s.owner ? s.owner->body : nullptr;
        side.staticCollider = s.owner ? nullptr : s.collider;
    }
    if (side.name != o->Name()) side.name = o->Name();
    if (side.tag != o->Tag()) side.tag = o->Tag();
}

void PhysicsImpl::CollectTouches(std::vector<NoticeEvent>& out) {
    triggerHits.clear();
    contactHits.clear();
    uint32_t seq = 0;
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        auto* own0 = static_cast<CollisionOwner*>(m->getBody0()->getUserPointer());
        auto* own1 = static_cast<CollisionOwner*>(m->getBody1()->getUserPointer());
        if (!own0 || !own1) continue;
        const btTransform& pose0 = m->getBody0()->getWorldTransform();
        const btTransform& pose1 = m->getBody1()->getWorldTransform();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderSlot* a = own0->ColliderAt(pt.m_index0);
            ColliderSlot* b = own1->ColliderAt(pt.m_index1);
            if (!a || !b) continue;
            uint64_t sa = a->SideId(), sb = b->SideId();
            if (sa == sb || (!a->owner && !b->owner)) continue;
            if (a->trigger || b->trigger) {
                if (pt.getDistance() > kTouchDistance) continue;
                if (a->trigger) triggerHits.push_back({a->id, sb, b->id, a, b});
                if (b->trigger) triggerHits.push_back({b->id, sa, a->id, b, a});
                continue;
            }
            // Bullet found the points before the bodies moved: carry them along to where the
            // step left the bodies, so a touch reads as the poses the game now sees.
            btVector3 onA = pose0 * pt.m_localPointA, onB = pose1 * pt.m_localPointB;
            if ((onA - onB).dot(pt.m_normalWorldOnB) > PhysicsWorld::kContactOffset) continue;
            // Bullet's normal on B points towards A; ours points towards the lower side.
            bool aLow = sa < sb;
            ColliderSlot* low = aLow ? a : b;
            ColliderSlot* high = aLow ? b : a;
            Vec3 normal = FromBt(pt.m_normalWorldOnB) * (aLow ? 1.0f : -1.0f);
            Vec3 point = FromBt(onA + onB) * 0.5f;
            contactHits.push_back(
                {aLow ? sa : sb, aLow ? sb : sa, low->id, high->id, seq++, {low, high}, point, normal});
        }
    }
    std::sort(triggerHits.begin(), triggerHits.end(), [](const TriggerHit& x, const TriggerHit& y) {
        return std::tie(x.trigger, x.otherSide, x.other) < std::tie(y.trigger, y.otherSide, y.other);
    });
    auto byPair = [](const ContactHit& x, const ContactHit& y) {
        return std::tie(x.low, x.high, x.lowCollider, x.highCollider, x.seq) <
               std::tie(y.low, y.high, y.lowCollider, y.highCollider, y.seq);
    };
    std::sort(contactHits.begin(), contactHits.end(), byPair);
    // Pairs of colliders that touched in the last step but have no points now may still be
    // within the contact offset: Bullet forgets two parts of compounds as soon as they part.
    size_t found = contactHits.size();
    for (auto& [key, t] : contactTouches)
        for (auto& [colliderIds, p] : t->pairs) {
            auto at =
                std::lower_bound(contactHits.begin(), contactHits.begin() + long(found), colliderIds,
                                 [&key = key](const ContactHit& h, const std::pair<uint64_t, uint64_t>& c) {
                                     return std::tie(h.low, h.high, h.lowCollider, h.highCollider) <
                                            std::tie(key.first, key.second, c.first, c.second);
                                 });
            if (at != contactHits.begin() + long(found) && at->low == key.first && at->high == key.second &&
                at->lowCollider == colliderIds.first && at->highCollider == colliderIds.second)
                continue;
            NearbyHit(key, colliderIds, seq);
        }
    if (contactHits.size() > found) std::sort(contactHits.begin(), contactHits.end(), byPair);

    // Triggers, per trigger and other side, each with the other side's colliders inside it.
    MergeTouches(
        triggerTouches, triggerHits,
        [&](TriggerTouch& t, bool fresh, size_t i, size_t j) {
            const TriggerHit& first = triggerHits[i];
            if (fresh) t.trigger = first.triggerSlot->collider;
            RefreshSide(t.side[0], *first.triggerSlot);
            RefreshSide(t.side[1], *first.otherSlot);
            // Candidates: drop those no longer overlapping, add the new ones.
            for (auto c = t.others.begin(); c != t.others.end();) {
                bool seen = false;
                for (size_t k = i; k < j && !seen; ++k) seen = triggerHits[k].other == c->first;
                c = seen ? std::next(c) : t.others.erase(c);
            }
            for (size_t k = i; k < j; ++k) {
                if (k > i && triggerHits[k].other == triggerHits[k - 1].other) continue;
                auto [c, added] = t.others.try_emplace(triggerHits[k].other);
                if (added) c->second = {triggerHits[k].otherSlot->collider, step, 0};
                c->second.order = triggerHits[k].otherSlot->order;
            }
            SetHandle(t.otherCollider, FirstCandidate(t)->collider.Get());
        },
        out);

    // Solid contacts, per pair of sides, each with its pairs of colliders.
    auto velocityOf = [](const ColliderSlot& s) {
        if (!s.owner) return Vec3(0);
        return s.owner->kinematic ? FromBt(s.owner->rb->getLinearVelocity()) : s.owner->preStepVelocity;
    };
    MergeTouches(
        contactTouches, contactHits,
        [&](ContactTouch& t, bool, size_t i, size_t j) {
            const ContactHit& first = contactHits[i];
            for (int s = 0; s < 2; ++s) {
                RefreshSide(t.side[s], *first.slot[s]);
                t.velocity[s] = velocityOf(*first.slot[s]);
            }
            for (auto p = t.pairs.begin(); p != t.pairs.end();) {
                bool seen = false;
                for (size_t k = i; k < j && !seen; ++k)
                    seen = contactHits[k].lowCollider == p->first.first &&
                           contactHits[k].highCollider == p->first.second;
                p = seen ? std::next(p) : t.pairs.erase(p);
            }
            PairContact* pc = nullptr;
            for (size_t k = i; k < j; ++k) {
                const ContactHit& h = contactHits[k];
                if (k == i || h.lowCollider != contactHits[k - 1].lowCollider ||
                    h.highCollider != contactHits[k - 1].highCollider) {
                    auto [p, added] = t.pairs.try_emplace({h.lowCollider, h.highCollider});
                    pc = &p->second;
                    if (added) pc->began = step;
                    for (int s = 0; s < 2; ++s) {
                        SetHandle(pc->collider[s], h.slot[s]->collider);
                        pc->order[s] = h.slot[s]->order;
                    }
                    pc->points.clear();
                }
                pc->points.push_back({h.point, h.normal});
            }
            // Each side's lead pair, remembered for the exit notice.
            for (int s = 0; s < 2; ++s) {
                const PairContact* lead = nullptr;
                for (auto& [k, p] : t.pairs)
                    if (!lead || p.began < lead->began ||
                        (p.began == lead->began && p.order[s] < lead->order[s]))
                        lead = &p;
                SetHandle(t.first[s], lead->collider[s].Get());
            }
        },
        out);
}

namespace {
// Where a collider's shape is in the world now.
bool ShapePose(const ColliderSlot& s, btTransform& pose) {
    // A body's collider counts only while the body is in the Bullet world. Its pose is the body's
    // current one combined with the collider's place relative to the body.
    if (s.owner) {
        if (!s.owner->rb || !s.owner->inWorld) return false;
        pose = s.owner->rb->getWorldTransform() * s.relPose;
    } else if (s.batch) {
        // Batched colliders have no collision object of their own; their place is the child
        // transform inside the shared compound.
        pose = s.batch->object->getWorldTransform() * s.batch->compound->getChildTransform(s.batchIndex);
    } else if (s.object) {
        pose = s.object->getWorldTransform();
    } else {
        return false;
    }
    return true;
}

/// Closest points of two shapes; the normal on B points towards A, the distance is negative
/// where they overlap.
struct Nearest {
    btVector3 onA, onB, normalOnB;
    // The start value means nothing was found yet. Any real result is smaller and replaces it.
    btScalar distance = BT_LARGE_FLOAT;
};

// Improves the given result only if this pair is closer, so it can be called for one triangle
// after another and leaves the nearest. GJK handles shapes that are apart, the EPA solver those
// that overlap.
void NearestConvex(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b,
                   const btTransform& poseB, Nearest& best) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector gjk(&a, &b, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = poseA;
    in.m_transformB = poseB;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    if (!out.m_hasResult || out.m_distance >= best.distance) return;
    best.distance = out.m_distance;
    best.normalOnB = out.m_normalOnBInWorld;
    best.onB = out.m_pointInWorld;
    // Only the point on B is reported; the one on A lies the signed distance along the normal.
    // From (0,0,0) with an upward normal, 0.02 gives (0,0.02,0) and an overlap of -0.01 gives
    // (0,-0.01,0).
    best.onA = out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance;
}

// A convex shape against the triangles of a mesh or terrain near it.
void NearestConcave(const btConvexShape& a, const btTransform& poseA, const btConcaveShape& b,
                    const btTransform& poseB, Nearest& best) {
    struct Triangles : btTriangleCallback {
        const btConvexShape* a;
        btTransform poseA, poseB;
        Nearest* best;
        void processTriangle(btVector3* corners, int, int) override {
            btTriangleShape triangle(corners[0], corners[1], corners[2]);
            triangle.setMargin(0);
            NearestConvex(*a, poseA, triangle, poseB, *best);
        }
    } triangles;
    triangles.a = &a;
    triangles.poseA = poseA;
    triangles.poseB = poseB;
    triangles.best = &best;
    btVector3 lo, hi,
        reach(PhysicsWorld::kContactOffset, PhysicsWorld::kContactOffset, PhysicsWorld::kContactOffset);
    a.getAabb(poseB.inverse() * poseA, lo, hi);
    b.processAllTriangles(&triangles, lo - reach, hi + reach);
}

// Picks the method by shape type. False means nothing was measured, which includes pairs with no
// branch here, such as two concave shapes; the caller then treats the pair as parted.
bool NearestShapes(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                   const btTransform& poseB, Nearest& best) {
    auto* convexA = a.isConvex() ? static_cast<const btConvexShape*>(&a) : nullptr;
    auto* convexB = b.isConvex() ? static_cast<const btConvexShape*>(&b) : nullptr;
    if (convexA && convexB) {
        NearestConvex(*convexA, poseA, *convexB, poseB, best);
    } else if (convexA && b.isConcave()) {
        NearestConcave(*convexA, poseA, static_cast<const btConcaveShape&>(b), poseB, best);
    } else if (convexB && a.isConcave()) {
        // The concave shape must come second, so the roles are swapped for the call. Swapping the
        // points back and negating the normal restores the rule that the normal on B points
        // towards A.
        Nearest flipped;
        NearestConcave(*convexB, poseB, static_cast<const btConcaveShape&>(a), poseA, flipped);
        best = {flipped.onB, flipped.onA, -flipped.normalOnB, flipped.distance};
    }
    return best.distance < BT_LARGE_FLOAT;
}
}  // namespace

void PhysicsImpl::NearbyHit(ContactKey sides, std::pair<uint64_t, uint64_t> colliderIds, uint32_t& seq) {
    auto ia = colliders.find(colliderIds.first), ib = colliders.find(colliderIds.second);
    if (ia == colliders.end() || ib == colliders.end()) return;
    ColliderSlot* a = ia->second.get();
    ColliderSlot* b = ib->second.get();
    // Still the same solid colliders on the same sides.
    if (a->SideId() != sides.first || b->SideId() != sides.second) return;
    if (a->trigger || b->trigger || !a->shape || !b->shape) return;
    btTransform poseA, poseB;
    if (!ShapePose(*a, poseA) || !ShapePose(*b, poseB)) return;
    Nearest n;
    if (!NearestShapes(*a->shape, poseA, *b->shape, poseB, n) || n.distance > PhysicsWorld::kContactOffset)
        return;
    // The normal on B points towards A, the lower side: as ours does.
    contactHits.push_back({sides.first,
                           sides.second,
                           a->id,
                           b->id,
                           seq++,
                           {a, b},
                           FromBt(n.onA + n.onB) * 0.5f,
                           FromBt(n.normalOnB)});
}

// Ends touches at once instead of at the next step, while the collider can still be told apart by
// id. Handlers are not called from here: exits are queued for the side that stays, each holding
// the touch, which leaves the map right away.
void PhysicsImpl::EndTouchesOfCollider(uint64_t colliderId) {
    for (auto it = triggerTouches.begin(); it != triggerTouches.end();) {
        TriggerTouch& t = *it->second;
        bool ended = false;
        int ownSide = 0;  // the side the collider belongs to hears nothing
        // Without its trigger the touch is over, however many colliders are still inside it.
        if (it->first.first == colliderId) {
            ended = true;
        } else if (t.others.erase(colliderId)) {
            // The last overlapping collider is gone, and it belonged to side 1, so the trigger's
            // side hears the exit. With others left the touch goes on under the next oldest one.
            if (t.others.empty()) {
                ended = true;
                ownSide = 1;
            } else {
                SetHandle(t.otherCollider, FirstCandidate(t)->collider.Get());
            }
        }
        if (!ended) {
            ++it;
            continue;
        }
        t.ended = true;
        if (!t.heard[1 - ownSide].empty())
            pendingExits.push_back(
                {NoticeEvent::Kind::Exit, true, it->first, 1 - ownSide, it->second, nullptr});
        it = triggerTouches.erase(it);
    }
    for (auto it = contactTouches.begin(); it != contactTouches.end();) {
        ContactTouch& t = *it->second;
        int ownSide = 0;
        size_t before = t.pairs.size();
        for (auto p = t.pairs.begin(); p != t.pairs.end();) {
            bool mine = p->first.first == colliderId || p->first.second == colliderId;
            // A collider belongs to one side only, so every pair it appears in gives the same
            // answer.
            if (p->first.second == colliderId) ownSide = 1;
            p = mine ? t.pairs.erase(p) : std::next(p);
        }
        // The touch goes on if the collider was in none of its pairs or others remain: 3 pairs
        // left at 3 or cut to 2 keep it, 1 cut to 0 ends it.
        if (before == t.pairs.size() || !t.pairs.empty()) {
            ++it;
            continue;
        }
        t.ended = true;
        if (!t.heard[1 - ownSide].empty())
            pendingExits.push_back(
                {NoticeEvent::Kind::Exit, false, it->first, 1 - ownSide, nullptr, it->second});
        it = contactTouches.erase(it);
    }
}

// Used when a whole body or static collider goes: every touch with that side ends, whatever
// colliders it has left, and only the opposite side gets an exit.
void PhysicsImpl::EndTouchesOfSide(uint64_t sideId) {
    for (auto it = triggerTouches.begin(); it != triggerTouches.end();) {
        TriggerTouch& t = *it->second;
        // The key of a trigger touch holds the trigger's collider id, not the id of its side, so
        // both sides are read from the touch. A contact key has both side ids and is enough by
        // itself below.
        if (t.side[0].id != sideId && t.side[1].id != sideId) {
            ++it;
            continue;
        }
        int other = t.side[0].id == sideId ? 1 : 0;
        t.ended = true;
        if (!t.heard[other].empty())
            pendingExits.push_back({NoticeEvent::Kind::Exit, true, it->first, other, it->second, nullptr});
        it = triggerTouches.erase(it);
    }
    for (auto it = contactTouches.begin(); it != contactTouches.end();) {
        if (it->first.first != sideId && it->first.second != sideId) {
            ++it;
            continue;
        }
        ContactTouch& t = *it->second;
        t.pairs.clear();
        t.ended = true;
        int other = it->first.first == sideId ? 1 : 0;
        if (!t.heard[other].empty())
            pendingExits.push_back({NoticeEvent::Kind::Exit, false, it->first, other, nullptr, it->second});
        it = contactTouches.erase(it);
    }
}

void PhysicsImpl::DeliverTrigger(const NoticeEvent& e, TriggerTouch& t) {
    const int side = e.side;
    const bool exit = e.kind == NoticeEvent::Kind::Exit;
    const SideInfo& me = t.side[side];
    const SideInfo& other = t.side[1 - side];
    // Asked again before every handler. An exit needs only the listening side to be alive, since
    // the other may be the very thing that vanished; enter and stay need both sides, both
    // colliders and a touch that has not ended.
    auto valid = [&] {
        if (!SideLive(me)) return false;
        if (exit) return true;
        return !t.ended && ColliderLive(t.trigger) && ColliderLive(t.otherCollider) &&
               ObjectLive(t.side[0].object.Get()) && ObjectLive(t.side[1].object.Get());
    };
    if (!valid()) return;
    TriggerNotice n;
    // For an exit the handles may no longer resolve, so colliders, object and body can be null in
    // the notice. Name and tag are copies and remain readable.
    n.thisCollider = (side == 0 ? t.trigger : t.otherCollider).Get();
    n.otherCollider = (side == 0 ? t.otherCollider : t.trigger).Get();
    n.other = other.object.Get();
    n.otherBody = other.body.Get();
    n.otherName = other.name;
    n.otherTag = other.tag;
    // Scratch lists are safe to reuse: handlers never start another delivery.
    recipients.clear();
    if (!exit) {
        // The side's object hears first, then the object that holds the collider, if it is a
        // different one.
        AddRecipient(recipients, me.object.Get());
        if (n.thisCollider) AddRecipient(recipients, &n.thisCollider->GetObject());
    }
    Notify(recipients, t.heard[side], exit, valid, [&](Component& c, NoticeEvent::Kind kind) {
        switch (kind) {
            case NoticeEvent::Kind::Enter:
                c.OnTriggerEnter(n);
                break;
            case NoticeEvent::Kind::Stay:
                c.OnTriggerStay(n);
                break;
            case NoticeEvent::Kind::Exit:
                c.OnTriggerExit(n);
                break;
        }
    });
}

void PhysicsImpl::DeliverContact(const NoticeEvent& e, ContactTouch& t) {
    const int side = e.side;
    const bool exit = e.kind == NoticeEvent::Kind::Exit;
    const SideInfo& me = t.side[side];
    const SideInfo& other = t.side[1 - side];
    auto valid = [&] {
        if (!SideLive(me)) return false;
        if (exit) return true;
        if (t.ended || !ObjectLive(t.side[0].object.Get()) || !ObjectLive(t.side[1].object.Get()))
            return false;
        // One dead collider in any pair holds back the notice, so handlers are not given a contact
        // that is partly gone.
        for (auto& [k, p] : t.pairs)
            if (!ColliderLive(p.collider[0]) || !ColliderLive(p.collider[1])) return false;
        return true;
    };
    if (!valid()) return;
    // The pair that began touching first leads; ties go by this side's collider order.
    pairOrder.clear();
    // These point into the touch's map, and a handler may erase pairs from it. They are therefore
    // used up in building the notice, before the first handler runs.
    for (auto& [k, p] : t.pairs) pairOrder.push_back(&p);
    std::stable_sort(pairOrder.begin(), pairOrder.end(), [side](const PairContact* a, const PairContact* b) {
        if (a->began != b->began) return a->began < b->began;
        if (a->order[side] != b->order[side]) return a->order[side] < b->order[side];
        return a->order[1 - side] < b->order[1 - side];
    });
    ContactNotice& n = contactNotice;
    n.contacts.clear();
    n.other = other.object.Get();
    n.otherBody = other.body.Get();
    n.otherName = other.name;
    n.otherTag = other.tag;
    // Own velocity minus the other's, so the two sides get opposite values: for a body falling at
    // (0,-5,0) onto a static floor, side 0 reads (0,-5,0) and side 1 reads (0,5,0).
    n.relativeVelocity = t.velocity[side] - t.velocity[1 - side];
    recipients.clear();
    if (!exit) AddRecipient(recipients, me.object.Get());
    // Stored normals point towards side 0. Flipping them for side 1 makes the normal point towards
    // whoever hears the notice.
    float sign = side == 0 ? 1.0f : -1.0f;
    for (const PairContact* p : pairOrder) {
        Collider* mine = p->collider[side].Get();
        Collider* theirs = p->collider[1 - side].Get();
        if (mine && !exit) AddRecipient(recipients, &mine->GetObject());
        for (const auto& pt : p->points) n.contacts.push_back({pt.point, pt.normal * sign, mine, theirs});
    }
    // The points follow the sorted pairs, so the front one belongs to the leading pair. An exit
    // has no points and names the colliders remembered from the touch.
    n.thisCollider = n.contacts.empty() ? t.first[side].Get() : n.contacts.front().thisCollider;
    n.otherCollider = n.contacts.empty() ? t.first[1 - side].Get() : n.contacts.front().otherCollider;
    Notify(recipients, t.heard[side], exit, valid, [&](Component& c, NoticeEvent::Kind kind) {
        switch (kind) {
            case NoticeEvent::Kind::Enter:
                c.OnContactEnter(n);
                break;
            case NoticeEvent::Kind::Stay:
                c.OnContactStay(n);
                break;
            case NoticeEvent::Kind::Exit:
                c.OnContactExit(n);
                break;
        }
    });
}

void PhysicsImpl::DeliverOne(const NoticeEvent& e) {
    // The shared pointer held here keeps the touch readable if a handler ends it.
    if (e.isTrigger) {
        std::shared_ptr<TriggerTouch> t = e.endedTrigger;
        // Enter and stay carry no touch and are looked up now; an exit brings its own, because the
        // map entry was erased before it was queued.
        if (!t) {
            auto it = triggerTouches.find(e.key);
            if (it == triggerTouches.end()) return;  // ended by an earlier handler
            t = it->second;
        }
        DeliverTrigger(e, *t);
    } else {
        std::shared_ptr<ContactTouch> t = e.endedContact;
        if (!t) {
            auto it = contactTouches.find(e.key);
            if (it == contactTouches.end()) return;
            t = it->second;
        }
        DeliverContact(e, *t);
    }
}

// The list must not be pendingExits itself: handlers can add to that one during the loop, which
// would move the elements being walked.
void PhysicsImpl::Deliver(std::vector<NoticeEvent>& list) {
    for (const NoticeEvent& e : list) DeliverOne(e);
    // Exits caused by the handlers above go out in the same step.
    while (!pendingExits.empty()) {
        // Taken out before the walk because these handlers may queue further exits, which then
        // wait for the next round. The clear afterwards is needed as a moved-from vector is not
        // guaranteed to be empty.
        std::vector<NoticeEvent> more = std::move(pendingExits);
        pendingExits.clear();
        for (const NoticeEvent& e : more) DeliverOne(e);
    }
}

}  // namespace sky
