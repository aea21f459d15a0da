#pragma once
// A mark on whatever is straight below the helicopter (the ground, a roof, a deck, a pad): a
// ring where a straight descent comes down, or in a fire level where the water from the
// hanging bucket falls, and a thin line down to it, so that nobody has to judge depth over a
// roof or a pad. It takes the lit colour while the helicopter is placed right: inside a pick-up
// volume or over a pad that glows (ZoneGlow), or with a fire within the water's reach. Runs that
// draw nothing leave it alone.
//   {"type": "DropMarker", "ring": "#dropRing", "line": "#dropLine",
//    "hangingFrom": ["#bucket", "#magnet"], "waterReach": "#reach"}

#include <vector>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class MeshRenderer;
}

namespace skylift {

class WaterReach;

class DropMarker : public sky::Component {
public:
    /// Laid flat on the surface below.
    sky::Handle<sky::Object> ring;
    /// A mesh one unit tall, stretched from the helicopter (or what hangs from it) to the ring.
    sky::Handle<sky::Object> line;
    /// The bucket and the magnet: the first one shown is where the line starts.
    std::vector<sky::TransformRef> hangingFrom;
    sky::Handle<WaterReach> waterReach;
    sky::Color color{1, 1, 1, 1};
    sky::Color emissive{0.35f, 0.35f, 0.35f, 1};
    sky::Color litColor{0.56f, 0.97f, 1.0f, 1};
    sky::Color litEmissive{0.16f, 0.6f, 0.66f, 1};
    /// Nothing below within this distance: no mark.
    float maxDistance = 300;
    /// Nearer than this to the surface (standing on it) the mark is hidden.
    float minHeight = 1.5f;

    void OnLateFrame() override;
    void OnDisable() override;

    /// Where the mark lies now (valid while it is shown) and whether it is lit.
    sky::Vec3 MarkPoint() const { return point_; }
    bool Shown() const;
    bool Lit() const { return lit_; }

private:
    void Hide();
    void Paint(bool lit);

    sky::Vec3 point_{0};
    bool lit_ = false;
    bool painted_ = false;
};

}  // namespace skylift
