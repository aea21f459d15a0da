#pragma once
// Rewarded-video trigger: asks for a rewarded video each time it is enabled.

#include "scene/Component.h"

namespace skylift {

class SHOWAD : public sky::Component {
public:
    void OnEnable() override;
};

}  // namespace skylift
