#pragma once
// Turns its object about the vertical axis, every frame, to face the player's helicopter
// (billboards, people waving at it). Without a helicopter it keeps its orientation, and in a
// run whose frames are never drawn (headless) it does nothing: only the picture shows it.

#include "scene/Component.h"

namespace skylift {

class FacingPlayer : public sky::Component {
public:
    void OnFrame() override;
};

}  // namespace skylift
