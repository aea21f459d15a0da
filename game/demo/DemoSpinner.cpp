/*
 * Turns and bobs its object by the time each frame took, while a repeating call logs the angle
 * reached. OnCreate stores the resting position that each later frame builds on.
 */
#include "demo/DemoSpinner.h"

#include <cmath>

#include "core/Log.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(DemoSpinner) {
    r.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
    r.Field("bobHeight", &DemoSpinner::bobHeight);
    r.Field("bobPeriod", &DemoSpinner::bobPeriod);
    r.Method("Report", &DemoSpinner::Report);
}

void DemoSpinner::OnCreate() { basePosition_ = GetTransform().LocalPosition(); }

void DemoSpinner::OnFirstFrame() {
    // Half a second in, then every second: the reports fall between frames, not on them.
    InvokeRepeating("Report", 0.5f, 1.0f);
}

void DemoSpinner::OnFrame() {
    const float dt = sky::DeltaTime();
    age_ += dt;
    // Kept only for the report, wrapped to stay under a full turn: 350 plus 15 becomes 5.
    turned_ = std::fmod(turned_ + degreesPerSecond * dt, 360.0f);
    GetTransform().Rotate(sky::kUp, degreesPerSecond * dt);
    float bob = 0;
    if (bobPeriod > 0) bob = bobHeight * std::sin(age_ * 6.2831853f / bobPeriod);
    // Set from the resting position, not the current one, so offsets never pile up.
    GetTransform().SetLocalPosition(basePosition_ + sky::Vec3(0, bob, 0));
}

void DemoSpinner::Report() {
    ++reports_;
    sky::LogInfo("demo: " + GetObject().Name() + " report " + std::to_string(reports_) + ", turned to " +
                 std::to_string(int(std::lround(turned_))) + " degrees");
}

}  // namespace skylift
