#pragma once
// The main camera's boom from the chase rig: the camera keeps its place behind and above the
// rig's focus unless a building is in the way (then it comes closer, in front of it), and it
// swings higher and looks down while the helicopter is low and slow or coming down, so that
// the pad under it stays in view. In a run whose frames are never drawn (headless) it does
// nothing: the camera rides at its rest place on the rig.

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class CameraBoom : public sky::Component {
public:
    /// The helicopter; unset, the rig's follow target.
    sky::Handle<sky::Object> Target;
    /// The boom turns about this point above the rig's origin (metres).
    float FocusHeight = 1.5f;
    /// Room kept between the camera and anything in the way (metres).
    float Clearance = 0.6f;
    /// The camera never comes closer to the focus than this (metres).
    float MinDistance = 2;
    /// Below this height above the ground a slow or descending helicopter is landing (metres).
    float LandingHeight = 30;
    /// Horizontal speed under which the helicopter counts as slow (m/s).
    float LandingSpeed = 6;
    /// How much higher the boom swings when landing (degrees).
    float LandingAngle = 25;
    /// How much further down the camera looks when landing, so the helicopter sits higher in
    /// the picture and the ground under it shows (degrees).
    float LandingLook = 10;
    /// How fast the landing view comes and goes (the whole swing per second).
    float TiltSpeed = 1.5f;

    /// 0: the normal view; 1: the full landing view.
    float landing = 0;

    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    bool Landing() const;

    sky::Handle<sky::Object> rig_;
    sky::Vec3 restPosition_{0};
    sky::Quat restRotation_{1, 0, 0, 0};
    bool captured_ = false;
};

}  // namespace skylift
