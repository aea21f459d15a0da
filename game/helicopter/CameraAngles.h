#pragma once
// Moves the smooth camera to a fixed offset behind and above its parent, for levels that ask
// for a different view.

#include "scene/Component.h"

namespace skylift {

class CameraAngles : public sky::Component {
public:
    void OnFirstFrame() override;
};

}  // namespace skylift
