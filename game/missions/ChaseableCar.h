#pragma once
// The chased vehicle: measures its distance to the helicopter every frame and shows it, and
// applies the chase rules: far behind costs the third star, too far loses the level; a police
// chase fills the capture meter while the helicopter stays close; a tank chase locks the
// target reticle on the vehicle.

#include <vector>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Image;
class WorldText;
}  // namespace sky

namespace skylift {

class ChaseableCar : public sky::Component {
public:
    /// The reticle moves at most this far per second of game time.
    static constexpr float kReticleSpeed = 30;
    /// Beyond these the police and tank chases are lost.
    static constexpr float kPoliceLoseDistance = 200;
    static constexpr float kTankLoseDistance = 500;

    /// The player's helicopter (set at first frame).
    sky::TransformRef Player;
    float distance = 0;
    /// Seconds spent nearer than dangerDistance (police and tank chases reset it).
    float time = 0;
    float maxAllowedDistance = 0;
    float maxAllowedTime = 0;
    float dangerDistance = 0;
    bool isPoliceChase = false;
    bool isTank = false;
    /// Looks of the vehicle's marker: element 0 when far, element 1 when near. Each is an
    /// image whose sprite and colour are copied onto the marker.
    std::vector<sky::Handle<sky::Image>> target;
    /// The marker on the vehicle; its position is also where the reticle locks on.
    sky::Handle<sky::Image> mainTargetSprite;
    /// The label above the vehicle that shows the distance.
    sky::Handle<sky::WorldText> DistanceText;
    /// In a tank chase: the reticle sits on the vehicle (missiles home).
    bool targetLocked = false;

    void OnFirstFrame() override;
    void OnFrame() override;

    bool Failed() const { return isfailed; }
    /// The helicopter is ahead of the vehicle along the way it drives (seen from above): a
    /// helicopter far from it has overtaken it rather than fallen behind.
    bool PlayerAhead() const;

private:
    void ShowLook(size_t index);
    void Far();
    void Near();

    /// Set once the chase was lost or won here.
    bool isfailed = false;
    /// The helicopter has been nearer than dangerDistance since the level began.
    bool closedIn_ = false;
};

}  // namespace skylift
