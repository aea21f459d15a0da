/*
 * Switches a list of lamps in two repeating phases, driven by one of two endless routines. Both
 * set the lamps through Show and then wait for the next due time.
 */
#include "effects/lightBlink.h"

#include "loop/Engine.h"

namespace skylift {

SKY_REGISTER(lightBlink) {
    r.Field("i", &lightBlink::i);
    r.Field("blinkTime", &lightBlink::blinkTime);
    r.Field("blinkLight", &lightBlink::blinkLight);
    r.Field("alternateBlink", &lightBlink::alternateBlink);
}

// The pattern is chosen once here; changing alternateBlink later has no effect on the running
// routine.
void lightBlink::OnFirstFrame() { StartRoutine(alternateBlink ? Alternating() : Together()); }

void lightBlink::Show(bool even, bool odd) {
    // Counts with the member i, which is left at the lamp count. Position 0 is even, so lamps 0
    // and 2 follow the first argument.
    for (i = 0; i < int32_t(blinkLight.size()); ++i)
        if (sky::Object* lamp = blinkLight[size_t(i)].Get()) lamp->SetActive(i % 2 == 0 ? even : odd);
}

// Phases are counted from a schedule, so that lamps started together stay in step however
// the frames fall.
sky::Routine lightBlink::Together() {
    double due = sky::GameTime();
    while (true) {
        Show(true, true);
        due += blinkTime;
        co_await sky::Wait(float(due - sky::GameTime()));
        Show(false, false);
        due += blinkTime;
        co_await sky::Wait(float(due - sky::GameTime()));
    }
}

sky::Routine lightBlink::Alternating() {
    double due = sky::GameTime();
    while (true) {
        Show(true, false);
        due += blinkTime;
        co_await sky::Wait(float(due - sky::GameTime()));
        Show(false, true);
        due += blinkTime;
        co_await sky::Wait(float(due - sky::GameTime()));
    }
}

}  // namespace skylift
