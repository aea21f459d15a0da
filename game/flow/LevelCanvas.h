#pragma once
// A level marker's label: turns about the vertical axis to the heading of a target, never
// pitching or rolling.

#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class LevelCanvas : public sky::Component {
public:
    sky::TransformRef _target;

    void OnFrame() override;
};

}  // namespace skylift
