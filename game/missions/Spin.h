#pragma once
// Turns its object steadily about one of its local axes (an enemy helicopter's rotors).

#include "physics/Collider.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class Spin : public sky::Component {
public:
    sky::Axis axis = sky::Axis::Y;
    float degreesPerSecond = 720;

    void OnFrame() override;
};

}  // namespace skylift
