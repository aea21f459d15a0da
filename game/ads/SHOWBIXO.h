#pragma once
// Banner trigger: the banner shows while this component is enabled and hides when it is
// disabled (its screen goes away).

#include "scene/Component.h"

namespace skylift {

class SHOWBIXO : public sky::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace skylift
