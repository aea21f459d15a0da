#pragma once
// The cargo magnet (a kinematic body at the end of the magnet rope): while the magnet is ready
// it takes up the first container it touches, which then hangs from it, and the waypoint guide
// moves on.

#include "scene/Component.h"

namespace skylift {

class ContainersHandler : public sky::Component {
public:
    void OnContactEnter(const sky::ContactNotice& notice) override;
};

}  // namespace skylift
