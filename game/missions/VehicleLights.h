#pragma once
// A vehicle's lights: headlight beams shown while the sky is dark, and flashers (a police
// car's light bar) that glow in turn.

#include <vector>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class MeshRenderer;
}

namespace skylift {

class VehicleLights : public sky::Component {
public:
    /// Shown only under a dark sky (the beams in front of the headlights).
    std::vector<sky::Handle<sky::Object>> beams;
    /// Below this sun strength the sky counts as dark.
    float darkBelow = 0.5f;
    /// Lamps that glow one after another, each for flashInterval seconds of game time.
    std::vector<sky::Handle<sky::MeshRenderer>> flashers;
    float flashInterval = 0.25f;

    void OnFirstFrame() override;
    void OnFrame() override;

    /// The flasher glowing now (-1 without flashers).
    int Lit() const { return flashers.empty() ? -1 : lit_; }

private:
    void Light(int index);

    std::vector<sky::Color> glow_;
    float clock_ = 0;
    int lit_ = 0;
    bool dark_ = false;
};

}  // namespace skylift
