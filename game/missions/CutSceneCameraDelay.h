#pragma once
// A cut-scene camera that switches itself off: each time its object becomes active it waits
// `duration` seconds of game time, then deactivates the object. While it has the screen the
// flight controls stand still (CutSceneCameraOn in flow/GameManager.h).

#include "loop/Routine.h"
#include "scene/Component.h"

namespace skylift {

class CutSceneCameraDelay : public sky::Component {
public:
    /// Seconds (scaled game time) the object stays on.
    float duration = 3;

    void OnEnable() override;
    sky::Routine CutSceneDelay();
};

}  // namespace skylift
