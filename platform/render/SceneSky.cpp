/*
 * Pushes the component's sky and fog values into the global render settings.
 */
#include "render/SceneSky.h"

#include "reflect/Reflect.h"
#include "render/RenderSettings.h"

namespace sky {

void SceneSky::SetSky(const std::string& name) {
    sky = name;
    Apply();
}

void SceneSky::Apply() {
    ::sky::SetSky(sky);
    // Must follow SetSky, which overwrites the fog distances with the look's own.
    SetFogDistances(fogStart, fogEnd);
}

SKY_REGISTER(SceneSky) {
    r.Field("sky", &SceneSky::sky).Names("sky");
    r.Field("fogStart", &SceneSky::fogStart);
    r.Field("fogEnd", &SceneSky::fogEnd);
    r.Method("SetSky", &SceneSky::SetSky);
}

}  // namespace sky
