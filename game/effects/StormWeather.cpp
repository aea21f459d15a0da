/*
 * Runs a storm from two clocks: strikes, thunder and gusts follow game time, the flash follows
 * unscaled time. OnFrame fires a due strike, plays the rumbles that have arrived, holds sounding
 * sources in place, then updates the flash and the rain. Strike only picks a place; Lightning does
 * the rest for its own and reported strikes alike, queueing a Rumble that PlayThunder later turns
 * into sound. The sun's intensity is borrowed during a flash, and EndFlash must give it back.
 */
#include "effects/StormWeather.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/ParticleEmitter.h"
#include "render/RenderSettings.h"

namespace skylift {

StormWeather* StormWeather::instance = nullptr;

SKY_REGISTER(StormWeather) {
    r.Field("thunder", &StormWeather::thunder);
    r.Field("nearThunder", &StormWeather::nearThunder).Names("clip");
    r.Field("farThunder", &StormWeather::farThunder).Names("clip");
    r.Field("nearDistance", &StormWeather::nearDistance);
    r.Field("strikeInterval", &StormWeather::strikeInterval);
    r.Field("strikeDistance", &StormWeather::strikeDistance);
    r.Field("speedOfSound", &StormWeather::speedOfSound);
    r.Field("flashBoost", &StormWeather::flashBoost);
    r.Field("storminess", &StormWeather::storminess);
    r.Field("onLightning", &StormWeather::onLightning);
    r.Field("bolt", &StormWeather::bolt);
    r.Field("cloudBase", &StormWeather::cloudBase);
    r.Field("strikeAhead", &StormWeather::strikeAhead);
    r.Field("wind", &StormWeather::wind);
    r.Field("gustStrength", &StormWeather::gustStrength);
    r.Method("Strike", &StormWeather::Strike);
}

namespace {

// A flash: a bright stroke and a weaker return stroke (seconds from its start, share of the peak).
constexpr double kFlashSeconds = 0.26;
// The return stroke starts at 0.6 and falls evenly to 0: at 0.185 s, half of its 0.15 s is left,
// so the share is 0.3.
float FlashShare(double t) {
    if (t < 0.06) return 1.0f;
    if (t < 0.11) return 0.15f;
    if (t < kFlashSeconds) return 0.6f * float((kFlashSeconds - t) / (kFlashSeconds - 0.11));
    return 0.0f;
}

}  // namespace

void StormWeather::OnEnable() {
    // The first storm enabled keeps the place; a later one does not replace it.
    if (!instance) instance = this;
    sky::SetStorminess(storminess);
    ScheduleNextStrike();
}

void StormWeather::OnDisable() {
    if (instance == this) instance = nullptr;
    pending_.clear();
    playing_.clear();
    // Without this, a storm disabled in mid-flash would leave the sun at its raised intensity.
    EndFlash();
    // While another storm still holds the instance, its sky is left as it is.
    if (!instance) sky::SetStorminess(0);
}

sky::Vec3 StormWeather::Listener() const {
    const sky::AudioListener* ears = sky::AudioListener::Current();
    return ears ? ears->GetTransform().Position() : GetTransform().Position();
}

void StormWeather::ScheduleNextStrike() {
    // The two ends may come in either order. A span of [6, 15] waits 6 to 15 s, ends under 0.5 are
    // raised to 0.5 s, and [0, 0] gives -1, which OnFrame reads as no strike planned.
    const float low = std::max(0.0f, std::min(strikeInterval.x, strikeInterval.y));
    const float high = std::max(strikeInterval.x, strikeInterval.y);
    nextStrike_ =
        high > 0 ? sky::GameTime() + double(random_.Range(std::max(low, 0.5f), std::max(high, 0.5f))) : -1;
}

void StormWeather::Strike() {
    // The angle and the share are drawn before the camera is looked up, so random_ advances the
    // same way with or without a view.
    float angle = random_.Range(0.0f, 6.2831853f);
    const bool ahead = random_.Range(0.0f, 1.0f) < strikeAhead;
    if (const sky::Camera* view = sky::Camera::ScreenCamera(); ahead && view) {
        const sky::Vec3 f = view->GetTransform().Forward();
        // A view straight up or down has no heading, so the full-circle angle stays. Otherwise the
        // same draw is squeezed into 120 degrees around the heading: three quarters of a turn
        // becomes 30 degrees to one side.
        if (f.x * f.x + f.z * f.z > 1e-6f)
            angle = std::atan2(f.x, f.z) + (angle / 6.2831853f - 0.5f) * 2.0944f;
    }
    const float low = std::max(1.0f, std::min(strikeDistance.x, strikeDistance.y));
    const float distance = random_.Range(low, std::max(low, std::max(strikeDistance.x, strikeDistance.y)));
    const sky::Vec3 ears = Listener();
    // Strikes reach down to the ground (thunder comes from low over the horizon).
    Lightning({ears.x + distance * std::sin(angle), 0.0f, ears.z + distance * std::cos(angle)});
}

void StormWeather::Lightning(sky::Vec3 where) {
    // A disabled storm ignores reports, since its OnFrame would not play the thunder.
    if (!ActiveAndEnabled()) return;
    const float distance = glm::distance(where, Listener());
    ++strikes;
    lastStrike = where;
    sky::LogDebug("lightning " + std::to_string(int(distance)) + " m away");
    if (flashBoost > 0) {
        if (sky::Light* sun = sky::Light::Sun()) {
            // A flash still running must end before the intensity is read, or the raised value
            // would be stored as the base and the sun would stay too bright.
            EndFlash();
            flashLight_ = sun;
            flashBase_ = sun->intensity;
            // Full strength within nearDistance, then falling with distance: 1400 m against 700
            // gives 0.5, a peak of 0.6 with the default boost. From 2000 m on it stays at 0.35.
            flashPeak_ = flashBoost * std::clamp(nearDistance / std::max(distance, 1.0f), 0.35f, 1.0f);
            flashStart_ = sky::Engine::Get().UnscaledTime();
            UpdateFlash();
        }
    }
    DrawBolt(where, distance);
    // A speed of 1 or less falls back to 343, which also rules out a division by zero. At 343, a
    // strike 1715 m away is heard after 5 s.
    const float speed = speedOfSound > 1 ? speedOfSound : 343.0f;
    pending_.push_back({sky::GameTime() + double(distance / speed), where, distance});
    // Raised last, so a handler already finds this strike in strikes, lastStrike and
    // ThunderOnItsWay.
    onLightning.Invoke(sky::MethodArg(distance));
}

void StormWeather::DrawBolt(sky::Vec3 where, float distance) {
    sky::ParticleEmitter* emitter = bolt.Get();
    if (!emitter || !emitter->ActiveAndEnabled()) return;
    // A few pixels of white core in a wider glow on a 720-line view, at any distance.
    const float width = std::clamp(distance * 0.011f, 2.0f, 20.0f);
    // At least 40 m above the strike, so the steps lead down even when lightning hits above the
    // cloud base.
    const float top = std::max(cloudBase, where.y + 40.0f);
    const float life = 0.3f;
    auto stroke = [&](sky::Vec3 from, sky::Vec3 to, float w) {
        sky::Particle p;
        p.position = (from + to) * 0.5f;
        p.axis = to - from;
        p.length = glm::length(p.axis) + w * 0.5f;  // joints overlap
        p.size = w;
        p.life = life;
        p.seed = boltRandom_.Range(0.0f, 1.0f);
        emitter->Emit(p);
    };
    // A jagged path down, each step wandering sideways, with two branches that fade out.
    const int kSteps = 14;
    const float step = (top - where.y) / kSteps;
    sky::Vec3 at(where.x + boltRandom_.Range(-0.15f, 0.15f) * (top - where.y), top,
                 where.z + boltRandom_.Range(-0.15f, 0.15f) * (top - where.y));
    const int branchA = boltRandom_.Range(2, 6), branchB = boltRandom_.Range(6, 10);
    for (int i = 0; i < kSteps; ++i) {
        // The share of the sideways offset kept in this step: 13/14, then 12/13, down to 0. The
        // products shrink evenly, so the stroke closes in on the target while it wanders.
        const float left = float(kSteps - i - 1) / float(kSteps - i);
        sky::Vec3 next(where.x + (at.x - where.x) * left + boltRandom_.Range(-0.45f, 0.45f) * step,
                       at.y - step,
                       where.z + (at.z - where.z) * left + boltRandom_.Range(-0.45f, 0.45f) * step);
        // The last step still carries a random shift; this puts the end exactly on the target.
        if (i == kSteps - 1) next = where;
        stroke(at, next, width);
        if (i == branchA || i == branchB) {
            sky::Vec3 b = next;
            const float heading = boltRandom_.Range(0.0f, 6.2831853f);
            for (int k = 0; k < 4; ++k) {
                const sky::Vec3 c(b.x + std::sin(heading) * step * boltRandom_.Range(0.4f, 0.9f),
                                  b.y - step * 0.7f,
                                  b.z + std::cos(heading) * step * boltRandom_.Range(0.4f, 0.9f));
                // The four pieces of a branch thin out from 0.55 to 0.25 of the main width.
                stroke(b, c, width * (0.55f - 0.1f * float(k)));
                b = c;
            }
        }
        at = next;
    }
}

float StormWeather::GustAt(sky::Vec3 where, double time) const {
    // Waves of several lengths that travel downwind at 12 m/s, mixed so that they rarely line up.
    const float speed = glm::length(sky::Vec2(wind.x, wind.z));
    const sky::Vec2 dir = speed > 1e-3f ? sky::Vec2(wind.x, wind.z) / speed : sky::Vec2(1, 0);
    // A place 120 m downwind sees the same phase 10 s later, which makes the gusts travel.
    const double s = time - double(dir.x * where.x + dir.y * where.z) / 12.0;
    // The distance across the wind shifts one of the waves, so a gust front is not a straight
    // line.
    const double across = double(dir.y * where.x - dir.x * where.z);
    // The sum can reach from -0.12 to 1.12, hence the clamp before smoothing.
    const double g = 0.5 + 0.3 * std::sin(s * 0.61) + 0.2 * std::sin(s * 1.73 + 1.3 + across * 0.004) +
                     0.12 * std::sin(s * 3.9 + 0.4);
    const float v = float(std::clamp(g, 0.0, 1.0));
    return v * v * (3 - 2 * v);
}

sky::Vec3 StormWeather::WindAt(sky::Vec3 where) const {
    // With the default gustStrength, the strongest gust blows at 2.2 times the lull. A negative
    // strength counts as 0.
    return wind * (1.0f + std::max(gustStrength, 0.0f) * GustAt(where, sky::GameTime()));
}

void StormWeather::PlayThunder(const Rumble& r) {
    if (thunder.empty()) return;
    // A free source first, else the one whose turn it is.
    size_t pick = nextSource_ % thunder.size();
    // If no source is free, pick keeps the one in turn and its sound is cut short for the new
    // clap.
    for (size_t k = 0; k < thunder.size(); ++k) {
        const size_t i = (nextSource_ + k) % thunder.size();
        if (sky::AudioSource* s = thunder[i].Get(); s && !s->IsPlaying()) {
            pick = i;
            break;
        }
    }
    nextSource_ = pick + 1;
    sky::AudioSource* source = thunder[pick].Get();
    if (!source || !source->ActiveAndEnabled()) return;
    source->SetClip(r.distance <= nearDistance ? nearThunder : farThunder);
    source->SetPitch(random_.Range(0.88f, 1.08f));
    source->GetTransform().SetPosition(r.where);
    source->Play();
    // Drops the source's earlier entry; otherwise OnFrame would go on moving it to the old strike
    // as well.
    std::erase_if(playing_, [&](const Playing& p) { return p.source.Get() == source; });
    playing_.push_back({source, r.where});
}

void StormWeather::UpdateFlash() {
    sky::Light* sun = flashLight_.Get();
    if (!sun || flashStart_ < 0) return;
    const double t = sky::Engine::Get().UnscaledTime() - flashStart_;
    if (t >= kFlashSeconds) return EndFlash();
    // Computed from the stored base each time, so the boost does not build up over frames.
    sun->intensity = flashBase_ + flashPeak_ * FlashShare(t);
    // Dividing by flashBoost leaves the distance share alone, so the sky's flash does not grow
    // with the sun's boost.
    sky::SetFlash(flashBoost > 0 ? flashPeak_ / flashBoost * FlashShare(t) : 0.0f);
}

void StormWeather::EndFlash() {
    // Restores only while a flash runs, so calling this again does not overwrite the sun with an
    // old base.
    if (sky::Light* sun = flashLight_.Get(); sun && flashStart_ >= 0) sun->intensity = flashBase_;
    if (flashStart_ >= 0) sky::SetFlash(0);
    flashStart_ = -1;
    flashLight_ = nullptr;
}

void StormWeather::OnFrame() {
    const double now = sky::GameTime();
    if (nextStrike_ >= 0 && now >= nextStrike_) {
        Strike();
        ScheduleNextStrike();
    }
    for (size_t i = 0; i < pending_.size();) {
        // Rumbles are queued in strike order but arrive by distance, so the whole list is checked.
        if (pending_[i].arrives <= now) {
            // Copied before the erase, which would invalidate a reference; the index stays because
            // the next rumble moves into this slot.
            const Rumble r = pending_[i];
            pending_.erase(pending_.begin() + std::ptrdiff_t(i));
            PlayThunder(r);
        } else {
            ++i;
        }
    }
    // The sources ride on this object, which follows the camera: the thunder stays where it struck.
    std::erase_if(playing_, [](const Playing& p) {
        sky::AudioSource* s = p.source.Get();
        if (!s || !s->IsPlaying()) return true;
        s->GetTransform().SetPosition(p.where);
        return false;
    });
    UpdateFlash();
    // The rain slants with the wind where the view is.
    if (sky::ParticleEmitter* rain = GetObject().GetComponent<sky::ParticleEmitter>())
        rain->wind = WindAt(Listener());
}

}  // namespace skylift
