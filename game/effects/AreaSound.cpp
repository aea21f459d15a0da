/*
 * Keeps a looping sound at the spot of its boxes closest to the listener. Each late frame,
 * OnLateFrame asks NearestPoint for that spot, moves the object there and starts the AudioSource
 * beside it if it is idle.
 */
#include "effects/AreaSound.h"

#include <algorithm>

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"

namespace skylift {

void ReadRecord(SoundArea& out, const nlohmann::json& v, sky::FieldReadContext& ctx) {
    sky::reflect::OnlyKeys(v, {"min", "max"});
    sky::reflect::ReadMember(out.min, v, "min", ctx);
    sky::reflect::ReadMember(out.max, v, "max", ctx);
}

SKY_REGISTER(AreaSound) { r.Field("areas", &AreaSound::areas); }

sky::Vec3 AreaSound::NearestPoint(sky::Vec3 p) const {
    sky::Vec3 best = p;
    float bestDistance = -1;
    for (const SoundArea& a : areas) {
        // Corners may come in any order in the data; sorting them per axis matters because clamp
        // needs low <= high.
        const sky::Vec3 low = glm::min(a.min, a.max), high = glm::max(a.min, a.max);
        const sky::Vec3 q = glm::clamp(p, low, high);
        const float d = glm::distance(p, q);
        // A negative bestDistance means no box was tried yet. On a tie the earlier box stays.
        if (bestDistance < 0 || d < bestDistance) {
            best = q;
            bestDistance = d;
        }
    }
    return best;
}

void AreaSound::OnLateFrame() {
    // After the frame's cameras have moved (they follow in their own late step, or earlier).
    if (!sky::AudioSystem::Heard()) return;
    const sky::AudioListener* listener = sky::AudioListener::Current();
    if (!listener || areas.empty()) return;
    GetTransform().SetPosition(NearestPoint(listener->GetTransform().Position()));
    sky::AudioSource* source = GetObject().GetComponent<sky::AudioSource>();
    // A paused source is left alone, so a pause made elsewhere holds.
    if (source && source->ActiveAndEnabled() && !source->IsPlaying() && !source->IsPaused()) source->Play();
}

}  // namespace skylift
