#pragma once
// A demo behaviour: switches a lamp object on and off from a waiting routine.

#include "loop/Routine.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class DemoBlinker : public sky::Component {
public:
    sky::Handle<sky::Object> lamp;
    float interval = 0.5f;

    void OnFirstFrame() override;
    sky::Routine Blink();
    int Blinks() const { return blinks_; }

private:
    int blinks_ = 0;
};

}  // namespace skylift
