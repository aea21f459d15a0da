/*
 * Keeps the enabled lights in a shared ActiveList, so that Sun can hand out the first of them, and
 * lets callers switch the shadow mode by name.
 */
#include "render/Light.h"

#include "core/Log.h"
#include "render/ActiveList.h"
#include "scene/Object.h"

namespace sky {

// Leaving the list here as well keeps Sun from returning a destroyed light.
Light::~Light() { ActiveList<Light>::Remove(this); }

void Light::OnEnable() { ActiveList<Light>::Add(this); }
void Light::OnDisable() { ActiveList<Light>::Remove(this); }

void Light::SetShadowMode(const std::string& mode) {
    // The comparison is exact, so "soft" does not match "Soft".
    for (const auto& [name, value] : EnumNames<ShadowMode>::kValues)
        if (mode == name) {
            shadows = value;
            return;
        }
    LogWarning("unknown shadow mode \"" + mode + "\"");
}

Vec3 Light::Direction() const { return glm::normalize(GetTransform().Forward()); }

Light* Light::Sun() {
    auto& items = ActiveList<Light>::Items();
    return items.empty() ? nullptr : items.front();
}

SKY_REGISTER(Light) {
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
    r.Field("shadows", &Light::shadows);
    r.Field("shadowStrength", &Light::shadowStrength);
    r.Field("shadowDistance", &Light::shadowDistance);
    r.Method("SetShadowMode", &Light::SetShadowMode);
}

}  // namespace sky
