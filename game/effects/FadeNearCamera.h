#pragma once
// Fades the meshes of its object and its children out as the screen's camera comes near (a
// goal's beacon beam: seen from afar, it would stand across the whole picture, over the HUD's
// panels, once the helicopter is at the goal). Fully as made beyond `far` metres, gone within
// `near` (measured across the ground, from the camera to the object).
//   {"type": "FadeNearCamera", "near": 60, "far": 150}

#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class MeshRenderer;
}

namespace skylift {

class FadeNearCamera : public sky::Component {
public:
    float near = 60;
    float far = 150;

    void OnFirstFrame() override;
    void OnLateFrame() override;
    void OnDisable() override;

private:
    struct Faded {
        sky::Handle<sky::MeshRenderer> renderer;
        float transparency;  ///< as made
    };
    std::vector<Faded> faded_;
};

}  // namespace skylift
