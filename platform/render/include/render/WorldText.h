#pragma once
// Text in the world that always faces the viewer (a label above a vehicle, a marker's label).
//   {"type": "WorldText", "text": "Hospital", "size": 2, "color": "#ffffff", "offset": [0, 3, 0]}

#include <string>

#include "core/Math.h"
#include "scene/Component.h"

namespace sky {

class WorldText : public Component {
public:
    std::string text;
    float size = 1;  ///< height of a line in world units
    Color color{1, 1, 1, 1};
    Vec3 offset{0};          ///< from the object's position, in world space
    bool drawOnTop = false;  ///< ignores depth (stays readable behind walls)

    ~WorldText() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetText(const std::string& value) { text = value; }
};

}  // namespace sky
