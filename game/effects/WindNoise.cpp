/*
 * Turns the speed of `body` into a loudness and a pitch share and eases the AudioSource on the
 * same object towards them. OnFirstFrame has to run before OnFrame, because it stores the
 * content's volume that OnFrame multiplies by. A live StormWeather lifts the loudness alone.
 */
#include "effects/WindNoise.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "effects/StormWeather.h"
#include "loop/Engine.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(WindNoise) {
    r.Field("body", &WindNoise::body);
    r.Field("quietSpeed", &WindNoise::quietSpeed);
    r.Field("fullSpeed", &WindNoise::fullSpeed);
    r.Field("lowPitch", &WindNoise::lowPitch);
    r.Field("highPitch", &WindNoise::highPitch);
    r.Field("stormLevel", &WindNoise::stormLevel);
    r.Field("response", &WindNoise::response);
}

namespace {

float SpeedShare(float speed, float quiet, float full) {
    // Equal or reversed limits turn the curve into a step at `full`, which also keeps the division
    // below from dividing by zero.
    if (!(full > quiet)) return speed >= full ? 1.0f : 0.0f;
    const float x = std::clamp((speed - quiet) / (full - quiet), 0.0f, 1.0f);
    // Smoothstep, flat at both ends: with limits 4 and 36, a speed of 12 gives x = 0.25 and a
    // share of about 0.16.
    return x * x * (3 - 2 * x);
}

}  // namespace

float WindNoise::LevelFor(float speed) const {
    const float share = SpeedShare(speed, quietSpeed, fullSpeed);
    const StormWeather* storm = StormWeather::instance;
    return storm ? std::max(share, std::clamp(stormLevel, 0.0f, 1.0f)) : share;
}

void WindNoise::OnFirstFrame() {
    // The source's volume in the content is the level at full speed; it starts silent.
    if (sky::AudioSource* source = GetObject().GetComponent<sky::AudioSource>()) {
        fullVolume_ = source->volume;
        source->SetVolume(0);
    }
}

void WindNoise::OnFrame() {
    if (!sky::AudioSystem::Heard()) return;
    sky::AudioSource* source = GetObject().GetComponent<sky::AudioSource>();
    if (!source || !source->ActiveAndEnabled()) return;
    const sky::Rigidbody* rb = body.Get();
    const float speed = rb ? glm::length(rb->velocity()) : 0.0f;
    // Real time: the sound settles also while the game is paused.
    const float dt = sky::Engine::Get().UnscaledDeltaTime();
    // The exponential makes the easing independent of the frame rate. A `response` of 0 or less
    // jumps straight to the target.
    const float follow = response > 0 ? 1.0f - std::exp(-dt / response) : 1.0f;
    level_ += (LevelFor(speed) - level_) * follow;
    speedShare_ += (SpeedShare(speed, quietSpeed, fullSpeed) - speedShare_) * follow;
    source->SetVolume(fullVolume_ * level_);
    source->SetPitch(lowPitch + (highPitch - lowPitch) * speedShare_);
    if (!source->IsPlaying() && !source->IsPaused()) source->Play();
}

}  // namespace skylift
