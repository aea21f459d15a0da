#pragma once
// The minimap camera: over the helicopter in the horizontal plane, at its own fixed height.

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class MinimapCamera : public sky::Component {
public:
    sky::Handle<sky::Object> _target;
    sky::Vec3 posOffset{0};

    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace skylift
