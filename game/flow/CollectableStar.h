#pragma once
// The optional star of a level: picking it up pays one coin at once and earns the third star.
// Sits on a child of the star object; the whole star (its parent) goes when collected.

#include "scene/Component.h"

namespace skylift {

class CollectableStar : public sky::Component {
public:
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;

private:
    bool collected_ = false;
};

}  // namespace skylift
