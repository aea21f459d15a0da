#pragma once
// The sun: a directional light shining along its object's forward axis, with a shadow mode
// the graphics settings switch at run time.
//   {"type": "Light", "color": "#fff4e0", "intensity": 1.1, "shadows": "Soft"}

#include <string>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace sky {

enum class ShadowMode { None, Soft, Hard };

template <>
struct EnumNames<ShadowMode> {
    static constexpr std::pair<const char*, ShadowMode> kValues[] = {
        {"None", ShadowMode::None}, {"Soft", ShadowMode::Soft}, {"Hard", ShadowMode::Hard}};
};

class Light : public Component {
public:
    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 1;
    ShadowMode shadows = ShadowMode::Soft;
    float shadowStrength = 0.8f;  ///< 0: shadows invisible, 1: only ambient light in shadow
    float shadowDistance = 150;   ///< shadows are drawn up to this far from the camera

    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

    /// "None", "Soft" or "Hard"; an unknown name logs a warning and changes nothing.
    void SetShadowMode(const std::string& mode);
    /// Direction the light travels, in world space.
    Vec3 Direction() const;

    /// The first enabled light, or null.
    static Light* Sun();
};

}  // namespace sky
