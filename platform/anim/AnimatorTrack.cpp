/*
 * Exposes the track's fields to reflection under their own names; the component does no per-frame
 * work itself, as Animator reads these values while it runs the track.
 */
#include "anim/AnimatorTrack.h"

namespace sky {

SKY_REGISTER(AnimatorTrack) {
    r.Field("parameter", &AnimatorTrack::parameter);
    r.Field("value", &AnimatorTrack::value);
    r.Field("target", &AnimatorTrack::target);
    r.Field("movePosition", &AnimatorTrack::movePosition);
    r.Field("moveRotation", &AnimatorTrack::moveRotation);
    r.Field("moveScale", &AnimatorTrack::moveScale);
    r.Field("position", &AnimatorTrack::position);
    r.Field("rotation", &AnimatorTrack::rotation);
    r.Field("scale", &AnimatorTrack::scale);
    r.Field("duration", &AnimatorTrack::duration);
    r.Field("onArrive", &AnimatorTrack::onArrive);
}

}  // namespace sky
