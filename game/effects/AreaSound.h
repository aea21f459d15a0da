#pragma once
// A sound spread over areas of the world, such as the city's traffic or the surf along the
// coast. The object keeps to the point of its areas nearest the listener, so the spatial
// AudioSource on it sounds at full strength inside an area (from below, at the area's
// height), and fades with the distance outside it or above it, from the side it lies on.
//
//   {"type": "AreaSound", "areas": [{"min": [200, 0, 200], "max": [900, 0, 900]}]}
//
// It starts the loop itself, and only where someone hears it: headless runs skip it all.

#include <vector>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace sky {
class AudioSource;
}

namespace skylift {

/// A box of the world, corner to corner.
struct SoundArea {
    sky::Vec3 min{0}, max{0};
};
void ReadRecord(SoundArea& out, const nlohmann::json& v, sky::FieldReadContext& ctx);

class AreaSound : public sky::Component {
public:
    std::vector<SoundArea> areas;

    /// The point of the areas nearest `p` (`p` itself inside one); `p` when there are none.
    sky::Vec3 NearestPoint(sky::Vec3 p) const;

    void OnLateFrame() override;
};

}  // namespace skylift
