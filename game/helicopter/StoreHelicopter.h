#pragma once
// One helicopter of the roster as the hangar sees it: its name (the model's own object name),
// whether the player owns it, its price and its three ratings. The roster sets the price, the
// ratings and the ownership of the helicopters owned from the start.

#include <cstdint>
#include <string>

#include "scene/Component.h"

namespace skylift {

class StoreHelicopter : public sky::Component {
public:
    /// The model's object name, taken when the model is first created.
    std::string myName = "NULL";
    /// Owned; also set whenever the model is shown while the settings store holds its name.
    bool isBought = false;
    /// Ratings in percent, 0 to 100.
    int32_t myAcceleration = 0;
    int32_t mySpeed = 0;
    int32_t myHandling = 0;
    int32_t priceCoins = 0;

    void OnCreate() override;
    void OnEnable() override;
};

}  // namespace skylift
