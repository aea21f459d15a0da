#pragma once
// An invisible zone near a mission goal: shows the ladder button (rescue levels) or the
// water-release button (fire levels) while the helicopter is inside it. A pick point carries
// it on its own volume, so the button shows exactly where the pick-up works; once that volume
// is switched off (the pick-up has begun) the zone lets go of its button.

#include "scene/Component.h"

namespace skylift {

class UiActivator : public sky::Component {
public:
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;
    void OnTriggerExit(const sky::TriggerNotice& notice) override;
    void OnFrame() override;

private:
    static void Show(const sky::Object* other, bool shown);
    /// One of the zone's own trigger colliders is still in play.
    bool ZoneOn() const;

    bool inside_ = false;
};

}  // namespace skylift
