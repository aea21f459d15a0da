#pragma once
// Where the water would fall: the box of the stream that the open tank lets go from the hanging
// bucket (the water's "Stream" child, whose trigger box is the unit box of its transform), read
// while the water is shut as well. While that box overlaps a fire's volume (an object tagged
// "fire" with a FireEndScript in the level), opening the water puts the fire out, so exactly
// then the HUD shows the water-release button; it also stays while the water runs, so that it
// can be shut off. The box is measured here rather than carried as a trigger of the helicopter:
// a trigger there would count as the helicopter itself (touching stars, rings and the sea).
//   {"type": "WaterReach", "stream": "#stream"}

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

/// An oriented box in world space: centre, unit axes and half extents along them.
struct WorldBox {
    sky::Vec3 centre{0};
    sky::Vec3 axes[3] = {sky::kRight, sky::kUp, sky::kForward};
    sky::Vec3 half{0};
};

/// The box `size` around `center` in the transform's space, in world space (scale included).
WorldBox BoxOf(const sky::Transform& t, sky::Vec3 center, sky::Vec3 size);
/// Whether two boxes overlap (separating axes).
bool Overlaps(const WorldBox& a, const WorldBox& b);

class WaterReach : public sky::Component {
public:
    /// The stream's object (its box is the unit box of this transform).
    sky::TransformRef stream;

    void OnFrame() override;
    void OnDisable() override;

    /// A fire is under the bucket, within the stream's reach.
    bool OnTarget() const { return onTarget_; }

private:
    bool FireInReach() const;
    void ShowButton(bool shown);

    bool onTarget_ = false;
};

}  // namespace skylift
