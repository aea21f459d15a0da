#pragma once
// A demo behaviour: turns its object about the up axis, bobs it up and down, and reports how
// far it has turned once per second of game time (a repeating call).

#include "core/Math.h"
#include "scene/Component.h"

namespace skylift {

class DemoSpinner : public sky::Component {
public:
    float degreesPerSecond = 90;
    float bobHeight = 0.25f;
    float bobPeriod = 2;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void Report();

private:
    sky::Vec3 basePosition_{0};
    float turned_ = 0;
    float age_ = 0;
    int reports_ = 0;
};

}  // namespace skylift
