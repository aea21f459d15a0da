#pragma once
// A person waiting to be rescued: turns about the vertical axis to face the helicopter; if the
// helicopter touches the person, the level is lost.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Animator;
}

namespace skylift {

class RescueMission : public sky::Component {
public:
    /// The person's own animation controller, found at the first frame.
    sky::Handle<sky::Animator> Anim;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnContactEnter(const sky::ContactNotice& notice) override;
};

}  // namespace skylift
