#pragma once
// The HUD's fuel gauge: segments drain one after the other in game time, with a low-fuel
// warning in the last one and a refill notice and refuel buttons when it runs dry.

#include <cstdint>
#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Image;
}

namespace skylift {

class FuelManager : public sky::Component {
public:
    sky::Handle<sky::Object> RefillObject;
    sky::Handle<sky::Object> refilWarningObject;
    std::vector<sky::Handle<sky::Object>> RefuelButtons;
    std::vector<sky::Handle<sky::Image>> fuelPoints;
    /// Size of one segment in drain units (more than 1).
    float refillTimeDuration = 5;
    int32_t currentIndex = 0;
    float currentFillAmount = 0;

    void OnFirstFrame() override;

    /// Fills the gauge and starts draining (the refill button calls it too).
    void StartDecreasingFuel();
    /// One drain tick; runs as the repeating call "DecreaseFuelValue".
    void DecreaseFuelValue();
    void ShowRefuelButtons();
    /// Puts away the out-of-fuel notice and the refuel buttons (after a refuel).
    void HideRefuel();
    /// Stops the drain (the level ended).
    void GameOver();

private:
    sky::Image* Segment(int32_t index) const;
};

}  // namespace skylift
