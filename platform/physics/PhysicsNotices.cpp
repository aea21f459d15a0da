// Touches and notices: after a step the contact manifolds are read into touches per pair of
// sides (or per trigger and other side); comparing with the last step gives enter, stay and
// exit, which are delivered as a list in a fixed order, never from inside Bullet.

#include <algorithm>

#include "physics/PhysicsImpl.h"

namespace sky {
namespace {

// Points closer than this count as touching; a little slack keeps resting contacts steady.
constexpr float kTouchDistance = 0.005f;

struct TriggerHit {
    std::map<uint64_t, ColliderSlot*> others;
};
struct PairHit {
    ColliderSlot* c[2] = {nullptr, nullptr};
    std::vector<PairContact::Point> points;
};
struct ContactHit {
    ColliderSlot* first[2] = {nullptr, nullptr};
    std::map<std::pair<uint64_t, uint64_t>, PairHit> pairs;
};

bool ObjectLive(const Object* o) { return o && o->ActiveInHierarchy() && !o->MarkedForRemoval(); }

bool SideLive(const SideInfo& s) {
    if (!ObjectLive(s.object.Get())) return false;
    if (s.isBody) {
        Rigidbody* b = s.body.Get();
        return b && b->InWorld();
    }
    Collider* c = s.staticCollider.Get();
    return c && c->InWorld();
}

void AddUnique(std::vector<Handle<Object>>& v, Object* o) {
    if (!o) return;
    for (auto& h : v)
        if (h.Get() == o) return;
    v.push_back(o);
}

}  // namespace

SideInfo PhysicsImpl::MakeSide(const ColliderSlot& s) const {
    SideInfo side;
    side.id = s.SideId();
    Object* o = s.SideObject();
    side.object = o;
    if (s.owner) {
        side.isBody = true;
        side.body = s.owner->body;
    } else {
        side.staticCollider = s.collider;
    }
    side.name = o->Name();
    side.tag = o->Tag();
    return side;
}

Delivery PhysicsImpl::TriggerDelivery(const TriggerKey& key, const TriggerTouch& t, int side,
                                      Delivery::Kind kind) const {
    Delivery d;
    d.kind = kind;
    d.isTrigger = true;
    d.exit = kind == Delivery::Kind::TriggerExit;
    d.key = key;
    d.sideIndex = side;
    d.receiver = t.side[side];
    d.other = t.side[1 - side];
    d.thisCollider = side == 0 ? t.trigger : t.otherCollider;
    d.otherCollider = side == 0 ? t.otherCollider : t.trigger;
    d.colliders = {t.trigger, t.otherCollider};
    d.objects = {t.side[0].object, t.side[1].object};
    if (Collider* c = t.trigger.Get()) d.objects.push_back(&c->GetObject());
    if (Collider* c = t.otherCollider.Get()) d.objects.push_back(&c->GetObject());
    AddUnique(d.recipients, d.receiver.object.Get());
    if (Collider* c = d.thisCollider.Get()) AddUnique(d.recipients, &c->GetObject());
    return d;
}

Delivery PhysicsImpl::ContactDelivery(const ContactKey& key, const ContactTouch& t, int side,
                                      Delivery::Kind kind) const {
    Delivery d;
    d.kind = kind;
    d.exit = kind == Delivery::Kind::ContactExit;
    d.key = key;
    d.sideIndex = side;
    d.receiver = t.side[side];
    d.other = t.side[1 - side];
    d.objects = {t.side[0].object, t.side[1].object};
    AddUnique(d.recipients, d.receiver.object.Get());
    // The pair that began touching first leads; ties go by this side's collider order.
    std::vector<const PairContact*> pairs;
    for (auto& [k, p] : t.pairs) pairs.push_back(&p);
    std::stable_sort(pairs.begin(), pairs.end(), [side](const PairContact* a, const PairContact* b) {
        if (a->began != b->began) return a->began < b->began;
        if (a->order[side] != b->order[side]) return a->order[side] < b->order[side];
        return a->order[1 - side] < b->order[1 - side];
    });
    float sign = side == 0 ? 1.0f : -1.0f;
    for (const PairContact* p : pairs) {
        d.colliders.push_back(p->collider[0]);
        d.colliders.push_back(p->collider[1]);
        for (int i = 0; i < 2; ++i)
            if (Collider* c = p->collider[i].Get()) {
                d.objects.push_back(&c->GetObject());
                if (i == side) AddUnique(d.recipients, &c->GetObject());
            }
        for (const auto& pt : p->points)
            d.points.push_back({pt.point, pt.normal * sign, p->collider[side], p->collider[1 - side]});
    }
    d.thisCollider = t.first[side];
    d.otherCollider = t.first[1 - side];
    d.relativeVelocity = t.velocity[side] - t.velocity[1 - side];
    return d;
}

void PhysicsImpl::CollectTouches(std::vector<Delivery>& out) {
    std::map<TriggerKey, TriggerHit> trig;
    std::map<ContactKey, ContactHit> cont;
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        auto* own0 = static_cast<CollisionOwner*>(m->getBody0()->getUserPointer());
        auto* own1 = static_cast<CollisionOwner*>(m->getBody1()->getUserPointer());
        if (!own0 || !own1) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchDistance) continue;
            ColliderSlot* a = own0->ColliderAt(pt.m_index0);
            ColliderSlot* b = own1->ColliderAt(pt.m_index1);
            if (!a || !b) continue;
            uint64_t sa = a->SideId(), sb = b->SideId();
            if (sa == sb || (!a->owner && !b->owner)) continue;
            if (a->trigger) trig[{a->id, sb}].others[b->id] = b;
            if (b->trigger) trig[{b->id, sa}].others[a->id] = a;
            if (a->trigger || b->trigger) continue;
            // Normal on B points towards A; stored pointing towards the lower side.
            bool aLow = sa < sb;
            ColliderSlot* low = aLow ? a : b;
            ColliderSlot* high = aLow ? b : a;
            Vec3 normal = FromBt(pt.m_normalWorldOnB) * (aLow ? 1.0f : -1.0f);
            Vec3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            ContactHit& hit = cont[aLow ? ContactKey{sa, sb} : ContactKey{sb, sa}];
            PairHit& pair = hit.pairs[{low->id, high->id}];
            pair.c[0] = low;
            pair.c[1] = high;
            pair.points.push_back({point, normal});
        }
    }

    // Trigger touches: exits, then enters and stays, in key order.
    std::vector<std::pair<TriggerKey, Delivery>> trigEvents;
    for (auto it = triggerTouches.begin(); it != triggerTouches.end();) {
        if (trig.count(it->first)) {
            ++it;
            continue;
        }
        for (int side = 0; side < 2; ++side)
            if (it->second.told[side])
                trigEvents.emplace_back(
                    it->first, TriggerDelivery(it->first, it->second, side, Delivery::Kind::TriggerExit));
        it = triggerTouches.erase(it);
    }
    for (auto& [key, hit] : trig) {
        auto [it, fresh] = triggerTouches.try_emplace(key);
        TriggerTouch& t = it->second;
        ColliderSlot& trigger = *colliders.at(key.first);
        t.trigger = trigger.collider;
        t.side[0] = MakeSide(trigger);
        t.side[1] = MakeSide(*hit.others.begin()->second);
        for (auto c = t.others.begin(); c != t.others.end();)
            c = hit.others.count(c->first) ? std::next(c) : t.others.erase(c);
        for (auto& [id, slot] : hit.others) {
            auto [c, added] = t.others.try_emplace(id);
            if (added) c->second = {slot->collider, step, slot->order};
            c->second.order = slot->order;
        }
        const TriggerTouch::Candidate* best = nullptr;
        for (auto& [id, c] : t.others)
            if (!best || c.began < best->began || (c.began == best->began && c.order < best->order))
                best = &c;
        t.otherCollider = best->collider;
        auto kind = fresh ? Delivery::Kind::TriggerEnter : Delivery::Kind::TriggerStay;
        trigEvents.emplace_back(key, TriggerDelivery(key, t, 0, kind));
        trigEvents.emplace_back(key, TriggerDelivery(key, t, 1, kind));
    }
    std::stable_sort(trigEvents.begin(), trigEvents.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [key, d] : trigEvents) out.push_back(std::move(d));

    // Solid contacts, per pair of sides.
    auto velocityOf = [](const ColliderSlot& s) {
        if (!s.owner) return Vec3(0);
        return s.owner->kinematic ? FromBt(s.owner->rb->getLinearVelocity()) : s.owner->preStepVelocity;
    };
    std::vector<std::pair<ContactKey, Delivery>> contEvents;
    for (auto it = contactTouches.begin(); it != contactTouches.end();) {
        if (cont.count(it->first)) {
            ++it;
            continue;
        }
        it->second.pairs.clear();
        for (int side = 0; side < 2; ++side)
            if (it->second.told[side])
                contEvents.emplace_back(
                    it->first, ContactDelivery(it->first, it->second, side, Delivery::Kind::ContactExit));
        it = contactTouches.erase(it);
    }
    for (auto& [key, hit] : cont) {
        auto [it, fresh] = contactTouches.try_emplace(key);
        ContactTouch& t = it->second;
        const PairHit& any = hit.pairs.begin()->second;
        t.side[0] = MakeSide(*any.c[0]);
        t.side[1] = MakeSide(*any.c[1]);
        t.velocity[0] = velocityOf(*any.c[0]);
        t.velocity[1] = velocityOf(*any.c[1]);
        for (auto p = t.pairs.begin(); p != t.pairs.end();)
            p = hit.pairs.count(p->first) ? std::next(p) : t.pairs.erase(p);
        for (auto& [pk, ph] : hit.pairs) {
            auto [p, added] = t.pairs.try_emplace(pk);
            PairContact& pc = p->second;
            if (added) pc.began = step;
            for (int i = 0; i < 2; ++i) {
                pc.collider[i] = ph.c[i]->collider;
                pc.order[i] = ph.c[i]->order;
            }
            pc.points = ph.points;
        }
        auto kind = fresh ? Delivery::Kind::ContactEnter : Delivery::Kind::ContactStay;
        Delivery d0 = ContactDelivery(key, t, 0, kind);
        // Remember who led, for the exit notice.
        if (!d0.points.empty()) {
            t.first[0] = d0.points.front().thisCollider;
            t.first[1] = d0.points.front().otherCollider;
            d0.thisCollider = t.first[0];
            d0.otherCollider = t.first[1];
        }
        Delivery d1 = ContactDelivery(key, t, 1, kind);
        if (!d1.points.empty()) {
            d1.thisCollider = d1.points.front().thisCollider;
            d1.otherCollider = d1.points.front().otherCollider;
        }
        contEvents.emplace_back(key, std::move(d0));
        contEvents.emplace_back(key, std::move(d1));
    }
    std::stable_sort(contEvents.begin(), contEvents.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [key, d] : contEvents) out.push_back(std::move(d));
}

void PhysicsImpl::EndTouchesOfCollider(uint64_t colliderId) {
    for (auto it = triggerTouches.begin(); it != triggerTouches.end();) {
        TriggerTouch& t = it->second;
        bool ended = false;
        int ownSide = 0;  // the side the collider belongs to hears nothing
        if (it->first.first == colliderId) {
            ended = true;
        } else if (t.others.erase(colliderId)) {
            if (t.others.empty()) {
                ended = true;
                ownSide = 1;
            } else {
                const TriggerTouch::Candidate* best = nullptr;
                for (auto& [id, c] : t.others)
                    if (!best || c.began < best->began || (c.began == best->began && c.order < best->order))
                        best = &c;
                t.otherCollider = best->collider;
            }
        }
        if (!ended) {
            ++it;
            continue;
        }
        if (t.told[1 - ownSide])
            pendingExits.push_back(TriggerDelivery(it->first, t, 1 - ownSide, Delivery::Kind::TriggerExit));
        it = triggerTouches.erase(it);
    }
    for (auto it = contactTouches.begin(); it != contactTouches.end();) {
        ContactTouch& t = it->second;
        int ownSide = 0;
        for (auto& [pk, p] : t.pairs)
            if (pk.second == colliderId) ownSide = 1;
        size_t before = t.pairs.size();
        for (auto p = t.pairs.begin(); p != t.pairs.end();)
            p = (p->first.first == colliderId || p->first.second == colliderId) ? t.pairs.erase(p)
                                                                                : std::next(p);
        if (before == t.pairs.size() || !t.pairs.empty()) {
            ++it;
            continue;
        }
        if (t.told[1 - ownSide])
            pendingExits.push_back(ContactDelivery(it->first, t, 1 - ownSide, Delivery::Kind::ContactExit));
        it = contactTouches.erase(it);
    }
}

void PhysicsImpl::EndTouchesOfSide(uint64_t sideId) {
    for (auto it = triggerTouches.begin(); it != triggerTouches.end();) {
        TriggerTouch& t = it->second;
        if (t.side[0].id != sideId && t.side[1].id != sideId) {
            ++it;
            continue;
        }
        int other = t.side[0].id == sideId ? 1 : 0;
        if (t.told[other])
            pendingExits.push_back(TriggerDelivery(it->first, t, other, Delivery::Kind::TriggerExit));
        it = triggerTouches.erase(it);
    }
    for (auto it = contactTouches.begin(); it != contactTouches.end();) {
        if (it->first.first != sideId && it->first.second != sideId) {
            ++it;
            continue;
        }
        ContactTouch& t = it->second;
        t.pairs.clear();
        int other = it->first.first == sideId ? 1 : 0;
        if (t.told[other])
            pendingExits.push_back(ContactDelivery(it->first, t, other, Delivery::Kind::ContactExit));
        it = contactTouches.erase(it);
    }
}

void PhysicsImpl::Deliver(std::vector<Delivery>& list) {
    auto valid = [](const Delivery& d) {
        if (!SideLive(d.receiver)) return false;
        if (d.exit) return true;
        for (auto& h : d.colliders) {
            Collider* c = h.Get();
            if (!c || !c->InWorld()) return false;
        }
        for (auto& h : d.objects)
            if (!ObjectLive(h.Get())) return false;
        return true;
    };
    auto deliverOne = [&](Delivery& d) {
        if (!valid(d)) return;
        if (!d.exit) {
            if (d.isTrigger) {
                if (auto it = triggerTouches.find(d.key); it != triggerTouches.end())
                    it->second.told[d.sideIndex] = true;
            } else if (auto it = contactTouches.find(d.key); it != contactTouches.end()) {
                it->second.told[d.sideIndex] = true;
            }
        }
        TriggerNotice tn;
        ContactNotice cn;
        if (d.isTrigger) {
            tn.thisCollider = d.thisCollider.Get();
            tn.otherCollider = d.otherCollider.Get();
            tn.other = d.other.object.Get();
            tn.otherBody = d.other.body.Get();
            tn.otherName = d.other.name;
            tn.otherTag = d.other.tag;
        } else {
            cn.other = d.other.object.Get();
            cn.thisCollider = d.thisCollider.Get();
            cn.otherCollider = d.otherCollider.Get();
            cn.otherBody = d.other.body.Get();
            cn.relativeVelocity = d.relativeVelocity;
            cn.otherName = d.other.name;
            cn.otherTag = d.other.tag;
            for (auto& p : d.points)
                cn.contacts.push_back({p.point, p.normal, p.thisCollider.Get(), p.otherCollider.Get()});
        }
        std::vector<const Component*> called;
        for (auto& recipient : d.recipients) {
            Object* o = recipient.Get();
            if (!o) continue;
            std::vector<Handle<Component>> comps;
            for (auto& c : o->Components()) comps.emplace_back(c.get());
            for (auto& h : comps) {
                Component* c = h.Get();
                if (!c || !c->ActiveAndEnabled() || c->MarkedForRemoval()) continue;
                if (std::find(called.begin(), called.end(), c) != called.end()) continue;
                // An earlier handler may have removed or disabled a part of this notice.
                if (!valid(d)) return;
                called.push_back(c);
                switch (d.kind) {
                    case Delivery::Kind::TriggerEnter:
                        c->OnTriggerEnter(tn);
                        break;
                    case Delivery::Kind::TriggerStay:
                        c->OnTriggerStay(tn);
                        break;
                    case Delivery::Kind::TriggerExit:
                        c->OnTriggerExit(tn);
                        break;
                    case Delivery::Kind::ContactEnter:
                        c->OnContactEnter(cn);
                        break;
                    case Delivery::Kind::ContactStay:
                        c->OnContactStay(cn);
                        break;
                    case Delivery::Kind::ContactExit:
                        c->OnContactExit(cn);
                        break;
                }
            }
        }
    };
    delivering = true;
    for (auto& d : list) deliverOne(d);
    // Exits caused by the handlers above go out in the same step.
    while (!pendingExits.empty()) {
        std::vector<Delivery> more = std::move(pendingExits);
        pendingExits.clear();
        for (auto& d : more) deliverOne(d);
    }
    delivering = false;
}

}  // namespace sky
