// Touches and notices: after a step the contact manifolds are read into touches per pair of
// sides (or per trigger and other side); comparing with the last step gives enter, stay and
// exit, which are delivered as a list in a fixed order (by touch key), never from inside
// Bullet. Work per step stays small: hits go into reused arrays, touches persist.

#include <algorithm>
#include <limits>

#include "physics/PhysicsImpl.h"

namespace sky {
namespace {

// Points closer than this count as touching; a little slack keeps resting contacts steady.
constexpr float kTouchDistance = 0.005f;
constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

bool ObjectLive(const Object* o) { return o && o->ActiveInHierarchy() && !o->MarkedForRemoval(); }

bool ColliderLive(const Handle<Collider>& h) {
    Collider* c = h.Get();
    return c && c->InWorld() && ObjectLive(&c->GetObject());
}

bool SideLive(const SideInfo& s) {
    if (!ObjectLive(s.object.Get())) return false;
    if (s.isBody) {
        Rigidbody* b = s.body.Get();
        return b && b->InWorld();
    }
    Collider* c = s.staticCollider.Get();
    return c && c->InWorld();
}

template <class C>
void SetHandle(Handle<C>& h, C* p) {
    if (h.Get() != p) h = p;
}

const TriggerTouch::Candidate* FirstCandidate(const TriggerTouch& t) {
    const TriggerTouch::Candidate* best = nullptr;
    for (auto& [id, c] : t.others)
        if (!best || c.began < best->began || (c.began == best->began && c.order < best->order)) best = &c;
    return best;
}

// Calls f on every live behaviour of the recipients, checking before each call that the
// notice still holds (an earlier handler may have removed or disabled a part of it).
template <class F, class V>
void CallRecipients(const std::vector<Object*>& recipients, F&& f, V&& valid) {
    for (Object* o : recipients) {
        Handle<Object> keep(o);
        for (size_t i = 0; keep.Get() && i < o->Components().size(); ++i) {
            Component* c = o->Components()[i].get();
            if (!c->ActiveAndEnabled() || c->MarkedForRemoval()) continue;
            if (!valid()) return;
            f(*c);
        }
    }
}

void AddRecipient(std::vector<Object*>& v, Object* o) {
    if (o && std::find(v.begin(), v.end(), o) == v.end()) v.push_back(o);
}

}  // namespace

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
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchDistance) continue;
            ColliderSlot* a = own0->ColliderAt(pt.m_index0);
            ColliderSlot* b = own1->ColliderAt(pt.m_index1);
            if (!a || !b) continue;
            uint64_t sa = a->SideId(), sb = b->SideId();
            if (sa == sb || (!a->owner && !b->owner)) continue;
            if (a->trigger) triggerHits.push_back({a->id, sb, b->id, a, b});
            if (b->trigger) triggerHits.push_back({b->id, sa, a->id, b, a});
            if (a->trigger || b->trigger) continue;
            // Bullet's normal on B points towards A; ours points towards the lower side.
            bool aLow = sa < sb;
            ColliderSlot* low = aLow ? a : b;
            ColliderSlot* high = aLow ? b : a;
            Vec3 normal = FromBt(pt.m_normalWorldOnB) * (aLow ? 1.0f : -1.0f);
            Vec3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            contactHits.push_back(
                {aLow ? sa : sb, aLow ? sb : sa, low->id, high->id, seq++, {low, high}, point, normal});
        }
    }
    std::sort(triggerHits.begin(), triggerHits.end(), [](const TriggerHit& x, const TriggerHit& y) {
        return std::tie(x.trigger, x.otherSide, x.other) < std::tie(y.trigger, y.otherSide, y.other);
    });
    std::sort(contactHits.begin(), contactHits.end(), [](const ContactHit& x, const ContactHit& y) {
        return std::tie(x.low, x.high, x.lowCollider, x.highCollider, x.seq) <
               std::tie(y.low, y.high, y.lowCollider, y.highCollider, y.seq);
    });

    // Triggers: merge the sorted hits with the touches of the last step.
    auto addEvents = [&](NoticeEvent::Kind kind, bool isTrigger, std::pair<uint64_t, uint64_t> key) {
        for (int side = 0; side < 2; ++side) out.push_back({kind, isTrigger, key, side, nullptr, nullptr});
    };
    {
        auto it = triggerTouches.begin();
        size_t i = 0, n = triggerHits.size();
        while (it != triggerTouches.end() || i < n) {
            TriggerKey hk = i < n ? TriggerKey{triggerHits[i].trigger, triggerHits[i].otherSide}
                                  : TriggerKey{kNone, kNone};
            if (it != triggerTouches.end() && it->first < hk) {
                auto ended = std::make_shared<TriggerTouch>(std::move(it->second));
                for (int side = 0; side < 2; ++side)
                    if (ended->told[side])
                        out.push_back({NoticeEvent::Kind::Exit, true, it->first, side, ended, nullptr});
                it = triggerTouches.erase(it);
                continue;
            }
            size_t j = i;
            while (j < n && triggerHits[j].trigger == hk.first && triggerHits[j].otherSide == hk.second) ++j;
            bool fresh = it == triggerTouches.end() || it->first != hk;
            if (fresh) it = triggerTouches.emplace_hint(it, hk, TriggerTouch{});
            TriggerTouch& t = it->second;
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
            addEvents(fresh ? NoticeEvent::Kind::Enter : NoticeEvent::Kind::Stay, true, hk);
            ++it;
            i = j;
        }
    }

    // Solid contacts, per pair of sides, each with its pairs of colliders.
    auto velocityOf = [](const ColliderSlot& s) {
        if (!s.owner) return Vec3(0);
        return s.owner->kinematic ? FromBt(s.owner->rb->getLinearVelocity()) : s.owner->preStepVelocity;
    };
    auto it = contactTouches.begin();
    size_t i = 0, n = contactHits.size();
    while (it != contactTouches.end() || i < n) {
        ContactKey hk =
            i < n ? ContactKey{contactHits[i].low, contactHits[i].high} : ContactKey{kNone, kNone};
        if (it != contactTouches.end() && it->first < hk) {
            auto ended = std::make_shared<ContactTouch>(std::move(it->second));
            ended->pairs.clear();
            for (int side = 0; side < 2; ++side)
                if (ended->told[side])
                    out.push_back({NoticeEvent::Kind::Exit, false, it->first, side, nullptr, ended});
            it = contactTouches.erase(it);
            continue;
        }
        size_t j = i;
        while (j < n && contactHits[j].low == hk.first && contactHits[j].high == hk.second) ++j;
        bool fresh = it == contactTouches.end() || it->first != hk;
        if (fresh) it = contactTouches.emplace_hint(it, hk, ContactTouch{});
        ContactTouch& t = it->second;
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
                if (!lead || p.began < lead->began || (p.began == lead->began && p.order[s] < lead->order[s]))
                    lead = &p;
            SetHandle(t.first[s], lead->collider[s].Get());
        }
        addEvents(fresh ? NoticeEvent::Kind::Enter : NoticeEvent::Kind::Stay, false, hk);
        ++it;
        i = j;
    }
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
                SetHandle(t.otherCollider, FirstCandidate(t)->collider.Get());
            }
        }
        if (!ended) {
            ++it;
            continue;
        }
        if (t.told[1 - ownSide]) {
            auto touch = std::make_shared<TriggerTouch>(std::move(t));
            pendingExits.push_back({NoticeEvent::Kind::Exit, true, it->first, 1 - ownSide, touch, nullptr});
        }
        it = triggerTouches.erase(it);
    }
    for (auto it = contactTouches.begin(); it != contactTouches.end();) {
        ContactTouch& t = it->second;
        int ownSide = 0;
        size_t before = t.pairs.size();
        for (auto p = t.pairs.begin(); p != t.pairs.end();) {
            bool mine = p->first.first == colliderId || p->first.second == colliderId;
            if (p->first.second == colliderId) ownSide = 1;
            p = mine ? t.pairs.erase(p) : std::next(p);
        }
        if (before == t.pairs.size() || !t.pairs.empty()) {
            ++it;
            continue;
        }
        if (t.told[1 - ownSide]) {
            auto touch = std::make_shared<ContactTouch>(std::move(t));
            pendingExits.push_back({NoticeEvent::Kind::Exit, false, it->first, 1 - ownSide, nullptr, touch});
        }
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
        if (t.told[other]) {
            auto touch = std::make_shared<TriggerTouch>(std::move(t));
            pendingExits.push_back({NoticeEvent::Kind::Exit, true, it->first, other, touch, nullptr});
        }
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
        if (t.told[other]) {
            auto touch = std::make_shared<ContactTouch>(std::move(t));
            pendingExits.push_back({NoticeEvent::Kind::Exit, false, it->first, other, nullptr, touch});
        }
        it = contactTouches.erase(it);
    }
}

void PhysicsImpl::DeliverTrigger(const NoticeEvent& e, TriggerTouch& t) {
    const int side = e.side;
    const bool exit = e.kind == NoticeEvent::Kind::Exit;
    const SideInfo& me = t.side[side];
    const SideInfo& other = t.side[1 - side];
    auto valid = [&] {
        if (!SideLive(me)) return false;
        if (exit) return true;
        return ColliderLive(t.trigger) && ColliderLive(t.otherCollider) &&
               ObjectLive(t.side[0].object.Get()) && ObjectLive(t.side[1].object.Get());
    };
    if (!valid()) return;
    if (!exit) t.told[side] = true;
    TriggerNotice n;
    n.thisCollider = (side == 0 ? t.trigger : t.otherCollider).Get();
    n.otherCollider = (side == 0 ? t.otherCollider : t.trigger).Get();
    n.other = other.object.Get();
    n.otherBody = other.body.Get();
    n.otherName = other.name;
    n.otherTag = other.tag;
    // Scratch lists are safe to reuse: handlers never start another delivery.
    recipients.clear();
    AddRecipient(recipients, me.object.Get());
    if (n.thisCollider) AddRecipient(recipients, &n.thisCollider->GetObject());
    CallRecipients(
        recipients,
        [&](Component& c) {
            switch (e.kind) {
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
        },
        valid);
}

void PhysicsImpl::DeliverContact(const NoticeEvent& e, ContactTouch& t) {
    const int side = e.side;
    const bool exit = e.kind == NoticeEvent::Kind::Exit;
    const SideInfo& me = t.side[side];
    const SideInfo& other = t.side[1 - side];
    auto valid = [&] {
        if (!SideLive(me)) return false;
        if (exit) return true;
        if (!ObjectLive(t.side[0].object.Get()) || !ObjectLive(t.side[1].object.Get())) return false;
        for (auto& [k, p] : t.pairs)
            if (!ColliderLive(p.collider[0]) || !ColliderLive(p.collider[1])) return false;
        return true;
    };
    if (!valid()) return;
    if (!exit) t.told[side] = true;
    // The pair that began touching first leads; ties go by this side's collider order.
    pairOrder.clear();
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
    n.relativeVelocity = t.velocity[side] - t.velocity[1 - side];
    std::vector<Object*>& list = recipients;
    list.clear();
    AddRecipient(list, me.object.Get());
    float sign = side == 0 ? 1.0f : -1.0f;
    for (const PairContact* p : pairOrder) {
        Collider* mine = p->collider[side].Get();
        Collider* theirs = p->collider[1 - side].Get();
        if (mine) AddRecipient(list, &mine->GetObject());
        for (const auto& pt : p->points) n.contacts.push_back({pt.point, pt.normal * sign, mine, theirs});
    }
    n.thisCollider = n.contacts.empty() ? t.first[side].Get() : n.contacts.front().thisCollider;
    n.otherCollider = n.contacts.empty() ? t.first[1 - side].Get() : n.contacts.front().otherCollider;
    CallRecipients(
        list,
        [&](Component& c) {
            switch (e.kind) {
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
        },
        valid);
}

void PhysicsImpl::DeliverOne(const NoticeEvent& e) {
    if (e.isTrigger) {
        TriggerTouch* t = e.endedTrigger.get();
        if (!t) {
            auto it = triggerTouches.find(e.key);
            if (it == triggerTouches.end()) return;  // ended by an earlier handler
            t = &it->second;
        }
        DeliverTrigger(e, *t);
    } else {
        ContactTouch* t = e.endedContact.get();
        if (!t) {
            auto it = contactTouches.find(e.key);
            if (it == contactTouches.end()) return;
            t = &it->second;
        }
        DeliverContact(e, *t);
    }
}

void PhysicsImpl::Deliver(std::vector<NoticeEvent>& list) {
    for (const NoticeEvent& e : list) DeliverOne(e);
    // Exits caused by the handlers above go out in the same step.
    while (!pendingExits.empty()) {
        std::vector<NoticeEvent> more = std::move(pendingExits);
        pendingExits.clear();
        for (const NoticeEvent& e : more) DeliverOne(e);
    }
}

}  // namespace sky
