#pragma once
// A street lamp: which of its four light parts show is set once, at its first frame.

#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class lightsControl : public sky::Component {
public:
    sky::Handle<sky::Object> volumetricLight;
    sky::Handle<sky::Object> lightSource;
    sky::Handle<sky::Object> lensFlare;
    sky::Handle<sky::Object> halo;
    bool volumetricLightStatus = true;
    bool lightSourceStatus = true;
    bool lensFlareStatus = true;
    bool haloStatus = true;

    void OnFirstFrame() override;
    /// Shows or hides the four parts in order; does nothing unless all four are set.
    void SetLights(bool a, bool b, bool c, bool d);
};

}  // namespace skylift
