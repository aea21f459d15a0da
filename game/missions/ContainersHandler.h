#pragma once
// The cargo magnet at the end of the magnet rope: while the magnet is ready it takes up the first
// container it touches, which then hangs from it, and the waypoint guide moves on. The magnet is
// a solid body of its own or a trigger volume of the helicopter's; either touch takes.

#include "scene/Component.h"

namespace skylift {

class ContainersHandler : public sky::Component {
public:
    void OnContactEnter(const sky::ContactNotice& notice) override;
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;

private:
    void Take(sky::Object* container);
};

}  // namespace skylift
