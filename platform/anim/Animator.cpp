/*
 * Moves objects from named booleans: SetBool stores a value and, when it changes, passes each
 * matching AnimatorTrack on the object to Start, which records the target's current pose in
 * running_. OnFrame then steps the running entries through Advance and drops those that are done.
 * An onArrive handler may set parameters and so change running_, which is why handlers run only
 * once the finished entries are out of it.
 */
#include "anim/Animator.h"

#include <algorithm>

#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"

namespace sky {

// Stored directly rather than through SetBool, so these starting values start no tracks.
void Animator::OnCreate() {
    for (auto& name : initiallyTrue) values_.emplace_back(name, true);
}

bool Animator::GetBool(const std::string& name) const {
    for (auto& [n, v] : values_)
        if (n == name) return v;
    return false;
}

void Animator::SetBool(const std::string& name, bool value) {
    auto it = std::find_if(values_.begin(), values_.end(), [&](auto& p) { return p.first == name; });
    // A name that was never set counts as false, so first setting it to false stores it but starts
    // nothing.
    bool old = it != values_.end() ? it->second : false;
    if (it == values_.end())
        values_.emplace_back(name, value);
    else
        it->second = value;
    if (old == value) return;
    for (AnimatorTrack* t : GetObject().GetComponents<AnimatorTrack>())
        if (t->parameter == name && t->value == value) Start(*t);
}

void Animator::Start(AnimatorTrack& track) {
    Transform* target = track.Target();
    if (!target) return;
    // A newer track on the same target takes over the channels it moves.
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [&](const Running& r) {
                                      AnimatorTrack* other = r.track.Get();
                                      return !other || (r.target.Get() == &target->GetObject() &&
                                                        other->movePosition == track.movePosition &&
                                                        other->moveRotation == track.moveRotation &&
                                                        other->moveScale == track.moveScale);
                                  }),
                   running_.end());
    // Static colliders on what moves are followed closely while it moves.
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->WatchMoving(target->GetObject());
    // The pose is taken now, so a move interrupted at 4 on its way from 0 to 10 goes on from 4,
    // over the new track's full duration.
    Running r;
    r.track = &track;
    r.target = &target->GetObject();
    r.fromPosition = target->LocalPosition();
    r.fromRotation = target->LocalRotation();
    r.fromScale = target->LocalScale();
    running_.push_back(r);
    // A zero duration lands at once, even before the next frame.
    if (track.duration <= 0 && Advance(running_.back(), 0)) {
        running_.pop_back();
        track.onArrive.Invoke();
    }
}

// Returns true when the entry can be dropped: it has arrived, or its track or target is gone. With
// a duration of 2, 0.5 s elapsed gives f = 0.25, and 2.1 s is clamped to 1.
bool Animator::Advance(Running& r, float dt) {
    AnimatorTrack* track = r.track.Get();
    Object* target = r.target.Get();
    if (!track || !target) return true;
    r.elapsed += dt;
    float f = track->duration > 0 ? std::min(1.0f, r.elapsed / track->duration) : 1.0f;
    Transform& t = target->GetTransform();
    if (track->movePosition) t.SetLocalPosition(Lerp(r.fromPosition, track->position, f));
    if (track->moveRotation) t.SetLocalRotation(Slerp(r.fromRotation, EulerToQuat(track->rotation), f));
    if (track->moveScale) t.SetLocalScale(Lerp(r.fromScale, track->scale, f));
    return f >= 1.0f;
}

void Animator::OnFrame() {
    float dt = DeltaTime();
    std::vector<Handle<AnimatorTrack>> arrived;
    // Erasing shifts the next entry into slot i, so the index moves on only when nothing was
    // erased.
    for (size_t i = 0; i < running_.size();) {
        if (Advance(running_[i], dt)) {
            arrived.push_back(running_[i].track);
            running_.erase(running_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // An earlier handler may destroy a later track, so each handle is resolved just before its
    // use.
    for (auto& h : arrived)
        if (AnimatorTrack* t = h.Get()) t->onArrive.Invoke();
}

SKY_REGISTER(Animator) {
    r.Field("initiallyTrue", &Animator::initiallyTrue);
    r.Method("SetTrue", &Animator::SetTrue);
    r.Method("SetFalse", &Animator::SetFalse);
    r.Method("Toggle", &Animator::Toggle);
}

}  // namespace sky
