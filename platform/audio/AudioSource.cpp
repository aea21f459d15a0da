/*
 * Plays one named clip through an OpenAL source borrowed from the audio system. The public fields
 * hold the wanted settings, and ApplyToVoice turns them into clamped OpenAL values. voice_ is 0
 * while no source is held: Play acquires one and keeps it across restarts, and Stop gives it back.
 * Disabling, removal, destruction and a change of clip go through Stop, so a held source does not
 * outlive the state it was started in.
 */
#include "audio/AudioSource.h"

#include <al.h>

#include <algorithm>
#include <cmath>

#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "reflect/Reflect.h"

namespace sky {

SKY_REGISTER(AudioSource) {
    r.Field("clip", &AudioSource::clip).Names("clip");
    r.Field("loop", &AudioSource::loop);
    r.Field("playOnEnable", &AudioSource::playOnEnable);
    r.Field("volume", &AudioSource::volume);
    r.Field("pitch", &AudioSource::pitch);
    r.Field("spatial", &AudioSource::spatial);
    r.Field("minDistance", &AudioSource::minDistance);
    r.Field("maxDistance", &AudioSource::maxDistance);
    r.Field("group", &AudioSource::group);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
    r.Method("Pause", &AudioSource::Pause);
    r.Method("UnPause", &AudioSource::UnPause);
    r.Method("SetPitch", &AudioSource::SetPitch);
    r.Method("SetVolume", &AudioSource::SetVolume);
    r.Method("SetClip", &AudioSource::SetClip);
}

namespace {

// OpenAL refuses a pitch of 0; a rotor spinning down asks for tiny ones, so they are clamped.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;

// The finite test has to come first, since std::clamp passes NaN through unchanged. A pitch of 0
// becomes 0.01, while a NaN pitch becomes the fallback of 1.
float SafeNumber(float value, float fallback, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

}  // namespace

AudioSource::~AudioSource() { Stop(); }

// Starts the clip from its beginning, even if it is playing or paused. The checks before
// AcquireVoice return without touching a voice that is already held.
void AudioSource::Play() {
    if (!ActiveAndEnabled()) {
        LogWarning("AudioSource on \"" + GetObject().Name() + "\" cannot play while disabled");
        return;
    }
    AudioSystem* system = AudioSystem::Instance();
    if (!system) return;
    if (clip.empty()) {
        LogWarning("AudioSource on \"" + GetObject().Name() + "\" has no clip to play");
        return;
    }
    const AudioClip* data = system->Clip(clip);
    if (!data || !data->Buffer()) return;
    if (spatial && data->Channels() == 2)
        LogWarning("AudioSource on \"" + GetObject().Name() + "\": stereo clip \"" + clip +
                   "\" is not panned by its position");
    if (!voice_) voice_ = system->AcquireVoice(*this);
    if (!voice_) return;
    // OpenAL rejects a new AL_BUFFER on a source that is playing or paused, so the reused voice is
    // stopped first.
    alSourceStop(voice_);
    alSourcei(voice_, AL_BUFFER, ALint(data->Buffer()));
    // Settings go in before the start, so the first samples already have the right gain, pitch and
    // position.
    ApplyToVoice();
    alSourcePlay(voice_);
    system->RestartVoice(*this);
}

void AudioSource::Stop() {
    if (!voice_) return;
    // The system may already be gone; then only the handle is forgotten. A second Stop returns
    // early because voice_ is 0.
    if (AudioSystem* system = AudioSystem::Instance()) system->ReleaseVoice(*this);
    voice_ = 0;
}

void AudioSource::Pause() {
    if (VoiceState() == AL_PLAYING) alSourcePause(voice_);
}

void AudioSource::UnPause() {
    // The paused test matters: alSourcePlay on a playing source would start it again from the
    // beginning.
    if (VoiceState() == AL_PAUSED) alSourcePlay(voice_);
}

bool AudioSource::IsPlaying() const { return VoiceState() == AL_PLAYING; }

bool AudioSource::IsPaused() const { return VoiceState() == AL_PAUSED; }

// Having no voice counts as stopped, so IsPlaying and IsPaused are both false then.
int AudioSource::VoiceState() const {
    if (!voice_) return AL_STOPPED;
    ALint state = AL_STOPPED;
    alGetSourcei(voice_, AL_SOURCE_STATE, &state);
    return state;
}

void AudioSource::SetPitch(float value) { SetNumber(pitch, value, "pitch"); }

void AudioSource::SetVolume(float value) { SetNumber(volume, value, "volume"); }

// Stores a finite value as given and leaves clamping to ApplyToVoice: SetPitch(20) keeps 20 in the
// field, but the voice gets 10.
void AudioSource::SetNumber(float& field, float value, const char* what) {
    if (!std::isfinite(value)) {
        LogWarning(std::string("AudioSource ") + what + " must be a number; kept at " +
                   std::to_string(field));
        return;
    }
    field = value;
    // Where nobody hears it, the next update of the audio system passes it on.
    const AudioSystem* system = AudioSystem::Instance();
    if (voice_ && !(system && system->Unheard())) ApplyToVoice();
}

// Changing the clip silences the source and does not start the new one; that takes another Play.
// Setting the same name leaves the sound running.
void AudioSource::SetClip(const std::string& name) {
    if (name == clip) return;
    Stop();
    clip = name;
}

// Needs a non-zero voice_. Both branches set relative mode, position and roll-off, because an
// OpenAL source keeps its old values when spatial changes.
void AudioSource::ApplyToVoice() const {
    const AudioSystem* system = AudioSystem::Instance();
    alSourcef(voice_, AL_GAIN,
              SafeNumber(volume, 1.0f, 0.0f, 1.0f) * (system ? system->GroupVolume(group) : 1.0f));
    alSourcef(voice_, AL_PITCH, SafeNumber(pitch, 1.0f, kMinPitch, kMaxPitch));
    alSourcei(voice_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (spatial) {
        Vec3 p = ToOpenAlSpace(GetTransform().Position());
        float nearDistance = SafeNumber(minDistance, 1.0f, 0.0f, 1e6f);
        alSourcei(voice_, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(voice_, AL_POSITION, p.x, p.y, p.z);
        alSourcef(voice_, AL_REFERENCE_DISTANCE, nearDistance);
        // The far limit never falls below the near one: minDistance 50 with maxDistance 10 sends
        // 50 for both.
        alSourcef(voice_, AL_MAX_DISTANCE,
                  std::max(nearDistance, SafeNumber(maxDistance, 500.0f, 0.0f, 1e6f)));
        alSourcef(voice_, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // 2D: glued to the listener, no fall-off.
        alSourcei(voice_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(voice_, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnRemove() { Stop(); }

}  // namespace sky
