/*
 * Runs a crossing's lights from one endless routine started on the first frame. Each phase sets
 * every lamp on both axes through setLights, then waits until the schedule's next due time. The
 * allow methods are also registered by name and only switch lamps, so calling one does not shift
 * the cycle.
 */
#include "effects/TrafficLightControl.h"

#include "loop/Engine.h"

namespace skylift {

void ReadRecord(lightBox& out, const nlohmann::json& v, sky::FieldReadContext& ctx) {
    sky::reflect::OnlyKeys(v, {"redLight", "yellowLight", "greenLight"});
    sky::reflect::ReadMember(out.redLight, v, "redLight", ctx);
    sky::reflect::ReadMember(out.yellowLight, v, "yellowLight", ctx);
    sky::reflect::ReadMember(out.greenLight, v, "greenLight", ctx);
}

SKY_REGISTER(TrafficLightControl) {
    r.Field("zAxis", &TrafficLightControl::zAxis);
    r.Field("xAxis", &TrafficLightControl::xAxis);
    r.Field("i", &TrafficLightControl::i);
    r.Field("lightTime", &TrafficLightControl::lightTime);
    r.Field("transitionTime", &TrafficLightControl::transitionTime);
    r.Method("allowXdirection", &TrafficLightControl::allowXdirection);
    r.Method("allowZdirection", &TrafficLightControl::allowZdirection);
    r.Method("allowWaiting", &TrafficLightControl::allowWaiting);
}

namespace {

void Shown(const sky::Handle<sky::Object>& lamp, bool shown) {
    // An empty handle is passed over, so a head lacking one lamp still switches its others.
    if (sky::Object* o = lamp.Get()) o->SetActive(shown);
}

// The index is the caller's own variable and ends up equal to the number of heads.
void SetHeads(std::vector<lightBox>& heads, int32_t& index, bool red, bool yellow, bool green) {
    for (index = 0; index < int32_t(heads.size()); ++index) {
        const lightBox& head = heads[size_t(index)];
        Shown(head.redLight, red);
        Shown(head.yellowLight, yellow);
        Shown(head.greenLight, green);
    }
}

}  // namespace

void TrafficLightControl::setLights(bool xRed, bool xYellow, bool xGreen, bool zRed, bool zYellow,
                                    bool zGreen) {
    // Both passes count with the same field i, so they must run one after the other; afterwards it
    // holds the size of zAxis.
    SetHeads(xAxis, i, xRed, xYellow, xGreen);
    SetHeads(zAxis, i, zRed, zYellow, zGreen);
}

void TrafficLightControl::allowXdirection() { setLights(false, false, true, true, false, false); }
void TrafficLightControl::allowZdirection() { setLights(true, false, false, false, false, true); }
void TrafficLightControl::allowWaiting() { setLights(false, true, false, false, true, false); }

void TrafficLightControl::OnFirstFrame() { StartRoutine(Cycle()); }

namespace {

// The wait until the next phase of a schedule: it moves `due` on by `seconds`.
sky::Wait Until(double& due, float seconds) {
    // Lateness is taken off the next wait. With due at 110 and the routine resuming at 110.03, a 2
    // second phase moves due to 112 and waits 1.97.
    due += seconds;
    return sky::Wait(float(due - sky::GameTime()));
}

}  // namespace

// Phases are counted from a schedule, so the cycle keeps its length however the frames fall.
sky::Routine TrafficLightControl::Cycle() {
    // The schedule starts at the current game time; with the default times one round takes 10 + 2
    // + 10 + 2 = 24 seconds.
    double due = sky::GameTime();
    while (true) {
        allowXdirection();
        co_await Until(due, lightTime);
        allowWaiting();
        co_await Until(due, transitionTime);
        allowZdirection();
        co_await Until(due, lightTime);
        allowWaiting();
        co_await Until(due, transitionTime);
    }
}

}  // namespace skylift
