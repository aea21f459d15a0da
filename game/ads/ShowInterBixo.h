#pragma once
// Interstitial trigger: asks for an interstitial each time it is enabled.

#include "scene/Component.h"

namespace skylift {

class ShowInterBixo : public sky::Component {
public:
    void OnEnable() override;
};

}  // namespace skylift
