#pragma once
// Blinking lamps (tower tops, masts, cranes): all together, or even and odd lamps in turn,
// each phase `blinkTime` seconds of game time, for as long as the object lives.

#include <cstdint>
#include <vector>

#include "loop/Routine.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class lightBlink : public sky::Component {
public:
    int32_t i = 0;
    float blinkTime = 0.5f;
    std::vector<sky::Handle<sky::Object>> blinkLight;
    /// false: every lamp on, then every lamp off; true: even and odd positions take turns.
    bool alternateBlink = false;

    void OnFirstFrame() override;

private:
    sky::Routine Together();
    sky::Routine Alternating();
    /// Shows the lamps whose position has the given parity (or every lamp), hides the others.
    void Show(bool even, bool odd);
};

}  // namespace skylift
