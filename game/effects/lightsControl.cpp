/*
 * Applies four stored on/off states to the four parts of a light on the first frame. SetLights can
 * be called again later with other states.
 */
#include "effects/lightsControl.h"

namespace skylift {

SKY_REGISTER(lightsControl) {
    r.Field("volumetricLight", &lightsControl::volumetricLight);
    r.Field("lightSource", &lightsControl::lightSource);
    r.Field("lensFlare", &lightsControl::lensFlare);
    r.Field("halo", &lightsControl::halo);
    r.Field("volumetricLightStatus", &lightsControl::volumetricLightStatus);
    r.Field("lightSourceStatus", &lightsControl::lightSourceStatus);
    r.Field("lensFlareStatus", &lightsControl::lensFlareStatus);
    r.Field("haloStatus", &lightsControl::haloStatus);
}

void lightsControl::OnFirstFrame() {
    SetLights(volumetricLightStatus, lightSourceStatus, lensFlareStatus, haloStatus);
}

void lightsControl::SetLights(bool a, bool b, bool c, bool d) {
    // All four are fetched and checked before any is switched, so one missing part leaves the
    // others as they were. The order here must match the arguments a to d.
    sky::Object* parts[4] = {volumetricLight.Get(), lightSource.Get(), lensFlare.Get(), halo.Get()};
    for (sky::Object* p : parts)
        if (!p) return;
    parts[0]->SetActive(a);
    parts[1]->SetActive(b);
    parts[2]->SetActive(c);
    parts[3]->SetActive(d);
}

}  // namespace skylift
