#include "effects/StormWeather.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "render/Light.h"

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
    r.Field("onLightning", &StormWeather::onLightning);
    r.Method("Strike", &StormWeather::Strike);
}

namespace {

// A flash: a bright stroke and a weaker return stroke (seconds from its start, share of the peak).
constexpr double kFlashSeconds = 0.26;
float FlashShare(double t) {
    if (t < 0.06) return 1.0f;
    if (t < 0.11) return 0.15f;
    if (t < kFlashSeconds) return 0.6f * float((kFlashSeconds - t) / (kFlashSeconds - 0.11));
    return 0.0f;
}

}  // namespace

void StormWeather::OnEnable() {
    if (!instance) instance = this;
    ScheduleNextStrike();
}

void StormWeather::OnDisable() {
    if (instance == this) instance = nullptr;
    pending_.clear();
    playing_.clear();
    EndFlash();
}

sky::Vec3 StormWeather::Listener() const {
    const sky::AudioListener* ears = sky::AudioListener::Current();
    return ears ? ears->GetTransform().Position() : GetTransform().Position();
}

void StormWeather::ScheduleNextStrike() {
    const float low = std::max(0.0f, std::min(strikeInterval.x, strikeInterval.y));
    const float high = std::max(strikeInterval.x, strikeInterval.y);
    nextStrike_ = high > 0 ? sky::GameTime() + double(random_.Range(std::max(low, 0.5f), std::max(high, 0.5f))) : -1;
}

void StormWeather::Strike() {
    const float angle = random_.Range(0.0f, 6.2831853f);
    const float low = std::max(1.0f, std::min(strikeDistance.x, strikeDistance.y));
    const float distance = random_.Range(low, std::max(low, std::max(strikeDistance.x, strikeDistance.y)));
    const sky::Vec3 ears = Listener();
    // Strikes reach down to the ground (thunder comes from low over the horizon).
    Lightning({ears.x + distance * std::sin(angle), 0.0f, ears.z + distance * std::cos(angle)});
}

void StormWeather::Lightning(sky::Vec3 where) {
    if (!ActiveAndEnabled()) return;
    const float distance = glm::distance(where, Listener());
    ++strikes;
    lastStrike = where;
    sky::LogDebug("lightning " + std::to_string(int(distance)) + " m away");
    if (flashBoost > 0) {
        if (sky::Light* sun = sky::Light::Sun()) {
            EndFlash();
            flashLight_ = sun;
            flashBase_ = sun->intensity;
            flashPeak_ = flashBoost * std::clamp(nearDistance / std::max(distance, 1.0f), 0.35f, 1.0f);
            flashStart_ = sky::Engine::Get().UnscaledTime();
            UpdateFlash();
        }
    }
    const float speed = speedOfSound > 1 ? speedOfSound : 343.0f;
    pending_.push_back({sky::GameTime() + double(distance / speed), where, distance});
    onLightning.Invoke(sky::MethodArg(distance));
}

void StormWeather::PlayThunder(const Rumble& r) {
    if (thunder.empty()) return;
    // A free source first, else the one whose turn it is.
    size_t pick = nextSource_ % thunder.size();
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
    std::erase_if(playing_, [&](const Playing& p) { return p.source.Get() == source; });
    playing_.push_back({source, r.where});
}

void StormWeather::UpdateFlash() {
    sky::Light* sun = flashLight_.Get();
    if (!sun || flashStart_ < 0) return;
    const double t = sky::Engine::Get().UnscaledTime() - flashStart_;
    if (t >= kFlashSeconds) return EndFlash();
    sun->intensity = flashBase_ + flashPeak_ * FlashShare(t);
}

void StormWeather::EndFlash() {
    if (sky::Light* sun = flashLight_.Get(); sun && flashStart_ >= 0) sun->intensity = flashBase_;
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
        if (pending_[i].arrives <= now) {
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
}

}  // namespace skylift
