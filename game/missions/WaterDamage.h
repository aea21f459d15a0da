#pragma once
// A water surface (a trigger volume): the helicopter that enters it is destroyed, flying or
// landed.

#include "scene/Component.h"

namespace skylift {

class WaterDamage : public sky::Component {
public:
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;
};

}  // namespace skylift
