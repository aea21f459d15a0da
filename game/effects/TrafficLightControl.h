#pragma once
// A crossing's traffic lights: the heads along one axis go green while the crossing axis
// shows red, with a yellow phase on both axes between, cycling for as long as the object lives:
//   X green / Z red (lightTime), both yellow (transitionTime), X red / Z green (lightTime),
//   both yellow (transitionTime).

#include <cstdint>
#include <vector>

#include "loop/Routine.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

/// The three lamps of one traffic-light head.
struct lightBox {
    sky::Handle<sky::Object> redLight;
    sky::Handle<sky::Object> yellowLight;
    sky::Handle<sky::Object> greenLight;
};

/// {"redLight": "#r", "yellowLight": "#y", "greenLight": "#g"} in a scene file.
void ReadRecord(lightBox& out, const nlohmann::json& v, sky::FieldReadContext& ctx);

class TrafficLightControl : public sky::Component {
public:
    /// Heads for the traffic along the z axis.
    std::vector<lightBox> zAxis;
    /// Heads for the crossing traffic, along the x axis.
    std::vector<lightBox> xAxis;
    int32_t i = 0;
    /// Seconds of a green phase.
    float lightTime = 10;
    /// Seconds of a yellow phase.
    float transitionTime = 2;

    void OnFirstFrame() override;

    void setLights(bool xRed, bool xYellow, bool xGreen, bool zRed, bool zYellow, bool zGreen);
    void allowXdirection();
    void allowZdirection();
    void allowWaiting();

private:
    sky::Routine Cycle();
};

}  // namespace skylift
