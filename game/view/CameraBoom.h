#pragma once
// The main camera's boom from the chase rig. The camera sits behind and above the rig's focus
// and looks along the direction of travel: a little up while climbing, a little down while
// coming down. When the level's current objective lies ahead, the view turns (up, down, or
// round the helicopter to the side) just enough to keep it in the clear middle of the picture,
// away from the HUD's panels. Only on a final approach to a place right below (a pad, a pick
// point, a drop pad, the fire), the boom pulls back and the view looks down as far as keeps the
// horizon in the picture. A building in the way brings the camera closer, in front of it.

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

struct Objective;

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

    /// The steepest the view looks down, so that the horizon stays in the picture, and the
    /// most it looks up (degrees below the horizon).
    float MaxPitch = 21;
    float MinPitch = -6;
    /// How far the view may look down or up from its rest pitch to follow the travel or an
    /// objective: the helicopter stays in the picture (degrees).
    float MaxLookDown = 12;
    float MaxLookUp = 10;
    /// How far the boom may swing round the helicopter towards an objective off to the side
    /// (degrees) while it flies at SwingSpeed or faster, and while it hovers (there is no way
    /// of travel to show then); the distance within which objectives are framed (metres).
    float MaxSwing = 40;
    float MaxHoverSwing = 70;
    float SwingSpeed = 10;
    float FrameDistance = 300;
    /// Where an objective is kept, as fractions of the view's half height from its centre (up
    /// positive) and of the half width of a 4:3 view: the middle, clear of the HUD's panels.
    float KeepTop = 0.45f;
    float KeepBottom = -0.6f;
    float KeepSide = 0.3f;
    /// How fast the view turns to its aim (per second).
    float AimRate = 3;

    /// Within this horizontal distance of a pad or another place reached from above (metres)
    /// the view does not swing round the helicopter: it looks along its heading.
    float PadNear = 25;
    /// A final approach: within this horizontal distance of the objective and this high above it
    /// (metres), no faster than ApproachSpeed across (m/s).
    float ApproachRadius = 12;
    float ApproachHeight = 30;
    float ApproachSpeed = 8;
    /// On the approach the boom grows as far as it takes to keep the place below at this
    /// height in the picture (a fraction of the half height, up positive), up to this many
    /// times its length; how fast the approach view comes and goes (the whole change per second).
    float ApproachKeep = -0.75f;
    float ApproachLongest = 2;
    float ApproachBlend = 1.5f;

    /// 0: the chase view; 1: the full approach view.
    float approach = 0;
    /// How many times its rest length the boom is now.
    float boomScale = 1;
    /// The view's turn from its rest pose: pitch (down positive) and swing round the focus
    /// (right positive), degrees.
    float lookPitch = 0;
    float lookSwing = 0;

    void OnFirstFrame() override;
    void OnLateFrame() override;

    /// True on a final approach to the objective, right below the helicopter.
    bool Approaching(const Objective& goal) const;

private:
    struct Pose {
        sky::Vec3 position{0};
        sky::Quat rotation{1, 0, 0, 0};
    };
    /// The camera's place for the current approach, pitch and swing, before walls.
    Pose Place(const sky::Vec3& restPosition, const sky::Quat& restRotation, const sky::Vec3& focus) const;
    /// The pitch for the direction of travel (degrees from the rest pitch).
    float TravelPitch() const;
    /// The boom's length, in rest lengths, that shows the place below on the approach.
    float ApproachScale(const Objective& goal, const sky::Vec3& restPosition, const sky::Vec3& focus) const;
    bool Flying() const;
    /// tan of half the camera's vertical field of view.
    float HalfHeight() const;

    sky::Handle<sky::Object> rig_;
    sky::Vec3 restPosition_{0};
    sky::Quat restRotation_{1, 0, 0, 0};
    float restPitch_ = 0;
    /// The side of the helicopter an objective that it would hide is shown on (+1 right of it).
    int hullSide_ = 0;
    /// An objective was framed in the last frame, with the rig at this heading (degrees).
    bool framing_ = false;
    float rigYaw_ = 0;
    bool captured_ = false;
};

/// The pitch of a rotation in degrees (positive looks down).
float PitchOf(const sky::Quat& rotation);

}  // namespace skylift
