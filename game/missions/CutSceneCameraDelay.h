#pragma once
// A cut-scene camera that switches itself off: each time its object becomes active it waits
// `duration` seconds of game time, then deactivates the object. Also the test the flight
// controls use to stand still while any cut-scene camera has the screen.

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

/// True while the camera that draws the screen is not the game's own camera rig (the
/// game-scene controller's follow camera): a cut scene has the screen.
bool CutSceneCameraOn();

}  // namespace skylift
