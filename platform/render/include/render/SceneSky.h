#pragma once
// Sets the scene's sky and fog while it is enabled:
//   {"type": "SceneSky", "sky": "Storm", "fogStart": 80, "fogEnd": 600}

#include <string>

#include "scene/Component.h"

namespace sky {

class SceneSky : public Component {
public:
    std::string sky = "Day";
    float fogStart = 0;  ///< <= 0: the look's own distance
    float fogEnd = 0;

    void OnEnable() override { Apply(); }
    /// Switches the look at run time ("Day", "Storm").
    void SetSky(const std::string& name);

private:
    void Apply();
};

}  // namespace sky
