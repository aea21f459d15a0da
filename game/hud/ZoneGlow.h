#pragma once
// Lights a pick-up ring or a pad while the helicopter is placed right for it, so that no depth
// has to be judged. On a pick point it follows the pick point's own volume (where the pick-up
// and its button work); on a pad (`overhead`) it lights while the helicopter is straight above
// the pad's top, its centre well inside the pad's edge, so that coming straight down lands on
// it. The renderers named take the lit colour meanwhile; the rest of the time they pulse softly
// brighter in their own colour, so that the place stands out from the world around it.
//   {"type": "ZoneGlow", "renderers": ["#ring", "#column"]}
//   {"type": "ZoneGlow", "overhead": true, "renderers": ["#inner"], "whileActive": "#cylinders"}

#include <vector>

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class MeshRenderer;
}

namespace skylift {

class ZoneGlow : public sky::Component {
public:
    /// What lights up; none named: the mesh on the glow's own object.
    std::vector<sky::Handle<sky::MeshRenderer>> renderers;
    sky::Color litColor{0.56f, 0.97f, 1.0f, 1};
    sky::Color litEmissive{0.16f, 0.6f, 0.66f, 1};
    /// Over a pad (its solid box collider) rather than inside the object's trigger volume.
    bool overhead = false;
    /// Overhead: how far above the pad's top the helicopter may be.
    float height = 60;
    /// Overhead: how far inside the pad's edge the helicopter's centre must be.
    float margin = 2;
    /// When set, lit only while this is shown (the cylinders that a pad still has to load).
    sky::Handle<sky::Object> whileActive;
    /// While not lit: how much of their own colour the renderers glow with at the pulse's peak
    /// (0: no pulse), and the pulse's period (seconds of game time).
    float pulse = 0.35f;
    float pulsePeriod = 1.6f;

    void OnFirstFrame() override;
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;
    void OnTriggerExit(const sky::TriggerNotice& notice) override;
    void OnFrame() override;
    void OnDisable() override;

    bool Lit() const { return lit_; }
    /// Some glow in the scene is lit (the helicopter's drop marker lights with them).
    static bool AnyLit();

private:
    bool PlacedRight() const;
    bool Overhead() const;
    void SetLit(bool lit);

    void Pulse();

    std::vector<sky::Color> colors_, emissives_;
    /// The renderers' own colour and glow, as made.
    std::vector<sky::Color> ownColors_, ownEmissives_;
    bool inside_ = false;
    bool lit_ = false;
};

}  // namespace skylift
