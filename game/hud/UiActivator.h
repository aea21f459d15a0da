#pragma once
// An invisible zone near a mission goal: shows the ladder button (rescue levels) or the
// water-release button (fire levels) while the helicopter is inside it.

#include "scene/Component.h"

namespace skylift {

class UiActivator : public sky::Component {
public:
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;
    void OnTriggerExit(const sky::TriggerNotice& notice) override;

private:
    static void Show(const sky::Object* other, bool shown);
};

}  // namespace skylift
