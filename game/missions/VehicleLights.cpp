#include "missions/VehicleLights.h"

#include <cmath>

#include "flow/FlowUtil.h"
#include "loop/Engine.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"

namespace skylift {

SKY_REGISTER(VehicleLights) {
    r.Field("beams", &VehicleLights::beams);
    r.Field("darkBelow", &VehicleLights::darkBelow);
    r.Field("flashers", &VehicleLights::flashers);
    r.Field("flashInterval", &VehicleLights::flashInterval);
}

namespace {

constexpr sky::Color kUnlit{0, 0, 0, 1};

}  // namespace

void VehicleLights::OnFirstFrame() {
    // Each flasher's glow is the emissive colour it was given; unlit it shows only its colour.
    glow_.clear();
    for (const auto& f : flashers) glow_.push_back(f ? f->emissive : kUnlit);
    dark_ = sky::CurrentSky().sunScale < darkBelow;
    for (const auto& b : beams) SetShown(b, dark_);
    Light(0);
}

void VehicleLights::Light(int index) {
    lit_ = index;
    for (size_t i = 0; i < flashers.size(); ++i)
        if (sky::MeshRenderer* f = flashers[i].Get()) f->emissive = int(i) == index ? glow_[i] : kUnlit;
}

void VehicleLights::OnFrame() {
    // The sky changes when a level starts, so the beams follow it.
    const bool dark = sky::CurrentSky().sunScale < darkBelow;
    if (dark != dark_) {
        dark_ = dark;
        for (const auto& b : beams) SetShown(b, dark_);
    }
    if (flashers.empty() || flashInterval <= 0) return;
    clock_ += sky::DeltaTime();
    if (clock_ < flashInterval) return;
    clock_ = std::fmod(clock_, flashInterval);
    Light((lit_ + 1) % int(flashers.size()));
}

}  // namespace skylift
