#pragma once
// The container-side form of a drop: a container that touches an object tagged "Drop" is
// counted once and stays with that object. It moves no guide and leaves the container's body
// as it is.

#include "scene/Component.h"

namespace skylift {

class DroppingContainerHandler : public sky::Component {
public:
    void OnContactEnter(const sky::ContactNotice& notice) override;
};

}  // namespace skylift
