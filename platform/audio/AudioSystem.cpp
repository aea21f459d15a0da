/*
 * Keeps one OpenAL device, a cache of clips by name and a list of voices that point back at the
 * sources playing on them. A clip is made or loaded on first request, uploaded to a buffer and
 * kept until shutdown, while voices are created on demand and freed when they stop. Render
 * supplies the frame time to Update, which moves the listener, collects stopped voices, refreshes
 * the others and then advances playback. On an unheard device that last step is arithmetic on each
 * voice's clock instead of mixing.
 */
#include "audio/AudioSystem.h"

#include <al.h>

#include <algorithm>
#include <cmath>

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/AudioSynth.h"
#include "core/Assert.h"
#include "core/Log.h"

namespace sky {

namespace {

// Set by the constructor and cleared by the destructor; the assert there allows one system at a
// time.
AudioSystem* gInstance = nullptr;

constexpr std::string_view kSynthPrefix = "synth:";

}  // namespace

AudioSystem::AudioSystem(Config config) : config_(std::move(config)) {
    SKY_ASSERT(gInstance == nullptr);
    SKY_ASSERT(config_.maxVoices >= 0);
    gInstance = this;
    AudioDevice::Options options;
    options.forceLoopback = config_.forceLoopback;
    options.deviceName = config_.deviceName;
    options.loopbackRate = config_.unheard ? kUnheardLoopbackRate : config_.loopbackRate;
    bool open = device_.Open(options);
    if (open && device_.IsLoopback() && !config_.forceLoopback) {
        // No sound device: the loopback it fell back on plays to nobody either, so it runs
        // the cheap way headless runs do.
        config_.unheard = true;
        options.forceLoopback = true;
        options.loopbackRate = kUnheardLoopbackRate;
        // Opens again at the lower rate, and this second result decides whether the OpenAL set-up
        // below runs.
        open = device_.Open(options);
    }
    if (open) {
        // Our own distances per source; Doppler off: velocities are not tracked.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alDopplerFactor(0.0f);
        ApplyListenerGain();
    }
}

AudioSystem::~AudioSystem() {
    // Sources go before the buffers they play, buffers before the context.
    while (!voices_.empty()) FreeVoice(voices_.size() - 1);
    if (device_.IsOpen())
        for (auto& [name, clip] : clips_)
            if (clip && clip->Buffer()) {
                ALuint buffer = clip->Buffer();
                alDeleteBuffers(1, &buffer);
            }
    clips_.clear();
    device_.Close();
    gInstance = nullptr;
}

AudioSystem* AudioSystem::Instance() { return gInstance; }

void AudioSystem::SetMuted(bool muted) {
    muted_ = muted;
    ApplyListenerGain();
}

void AudioSystem::SetMasterVolume(float volume) {
    // Clamping would let NaN through, since every comparison with it is false, so it is refused
    // first and the old volume stays.
    if (!std::isfinite(volume)) {
        LogWarning("master volume must be a number; kept at " + std::to_string(masterVolume_));
        return;
    }
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyListenerGain();
}

void AudioSystem::SetGroupVolume(const std::string& group, float volume) {
    if (!std::isfinite(volume)) {
        LogWarning("volume of \"" + group + "\" must be a number; kept at " +
                   std::to_string(GroupVolume(group)));
        return;
    }
    groupVolumes_[group] = std::clamp(volume, 0.0f, 1.0f);
}

float AudioSystem::GroupVolume(std::string_view group) const {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto it = groupVolumes_.find(group);
    return it == groupVolumes_.end() ? 1.0f : it->second;
}

void AudioSystem::ApplyListenerGain() {
    // Muting leaves masterVolume_ alone, so unmuting brings back the volume last set, even one set
    // while muted.
    if (device_.IsOpen()) alListenerf(AL_GAIN, muted_ ? 0.0f : masterVolume_);
}

const AudioClip* AudioSystem::Clip(const std::string& name) {
    // A cached null counts as a hit, so a name that failed is neither tried nor logged again.
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    return Upload(name, Make(name));
}

const AudioClip* AudioSystem::AddClip(std::unique_ptr<AudioClip> clip) {
    SKY_ASSERT(clip != nullptr);
    // A copy, because Upload may destroy the clip while the name is still needed as the cache key.
    std::string name = clip->Name();
    if (auto it = clips_.find(name); it != clips_.end()) {
        LogWarning("audio clip \"" + name + "\" already exists; the new one was dropped");
        return it->second.get();
    }
    return Upload(name, std::move(clip));
}

std::unique_ptr<AudioClip> AudioSystem::Make(const std::string& name) {
    if (name.starts_with(kSynthPrefix)) {
        // Unheard, a clip only has to last as long: no synthesis.
        const std::string_view kind = std::string_view(name).substr(kSynthPrefix.size());
        auto clip = config_.unheard ? SilentSynthClip(kind, kUnheardLoopbackRate) : SynthesizeClip(kind);
        if (!clip) LogError("unknown synthesised audio clip \"" + name + "\"");
        return clip;
    }
    // Refuses names that could lead out of the audio directory; any ".." is enough, so "a..b"
    // fails too.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
        LogError("bad audio clip name \"" + name + "\"");
        return nullptr;
    }
    if (!Engine::Exists()) {
        LogError("audio clip \"" + name + "\" cannot be loaded without an engine");
        return nullptr;
    }
    return AudioClip::FromWavFile(Engine::Get().AssetPath("audio", name, ".wav"), name);
}

const AudioClip* AudioSystem::Upload(const std::string& name, std::unique_ptr<AudioClip> clip) {
    if (clip && device_.IsOpen()) {
        // Clears any older error, so the check below reports only on these calls.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const auto& samples = clip->Samples();
        alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                     ALsizei(samples.size() * sizeof(int16_t)), clip->SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            LogError("audio clip \"" + name + "\" could not be uploaded");
            alDeleteBuffers(1, &buffer);
            clip.reset();
        } else {
            clip->SetBuffer(buffer);
        }
    }
    // Reached on failure and without a device as well: the slot then holds null, or a clip whose
    // buffer is still 0. The returned pointer outlives rehashing because the map owns the clip
    // through a unique_ptr.
    auto& slot = clips_[name];
    slot = std::move(clip);
    return slot.get();
}

unsigned int AudioSystem::AcquireVoice(AudioSource& owner) {
    if (!device_.IsOpen() || config_.maxVoices == 0) return 0;
    if (int(voices_.size()) >= config_.maxVoices) {
        // Lower ranks are taken first, and within a rank the lowest serial, which is the oldest.
        // With a loop of serial 2 and one-shots of serials 4 and 7 all playing, serial 4 is taken.
        auto rank = [](const Voice& v) {
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            ALint looping = AL_FALSE;
            alGetSourcei(v.source, AL_LOOPING, &looping);
            if (state != AL_PLAYING && state != AL_PAUSED) return 0;  // finished, not yet collected
            return state == AL_PAUSED ? 1 : looping ? 3 : 2;
        };
        size_t victim = 0;
        int victimRank = rank(voices_[0]);
        for (size_t i = 1; i < voices_.size(); ++i) {
            int r = rank(voices_[i]);
            if (r < victimRank || (r == victimRank && voices_[i].serial < voices_[victim].serial)) {
                victim = i;
                victimRank = r;
            }
        }
        FreeVoice(victim);
    }
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        LogWarning("no OpenAL source left; a sound was dropped");
        return 0;
    }
    // The owner is kept as a raw pointer that Update follows, so an owner must release its voice
    // before it is destroyed.
    voices_.push_back({source, &owner, nextSerial_++});
    return source;
}

void AudioSystem::RestartVoice(const AudioSource& owner) {
    for (Voice& v : voices_)
        if (v.owner == &owner) v.played = 0;
}

void AudioSystem::ReleaseVoice(AudioSource& owner) {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].owner == &owner) {
            FreeVoice(i);
            return;
        }
}

void AudioSystem::FreeVoice(size_t index) {
    // Copied because the erase removes the element, and the calls after it still need the source
    // and owner.
    Voice voice = voices_[index];
    voices_.erase(voices_.begin() + std::ptrdiff_t(index));
    alSourceStop(voice.source);
    // OpenAL refuses to delete a buffer that a source still holds.
    alSourcei(voice.source, AL_BUFFER, 0);
    alDeleteSources(1, &voice.source);
    if (voice.owner) voice.owner->voice_ = 0;
}

void AudioSystem::Render() {
    double seconds = Engine::Exists() ? Engine::Get().UnscaledDeltaTime() : 0.0;
    if (config_.unheard) {
        // Short frames add up until the interval is reached: at 60 frames a second the eighth
        // brings 0.133 s, past 0.125, and all of it is passed on.
        unheardPending_ += seconds;
        if (unheardPending_ < kUnheardUpdateSeconds) return;
        seconds = unheardPending_;
        unheardPending_ = 0;
    }
    Update(seconds);
}

void AudioSystem::Update(double seconds) {
    if (!device_.IsOpen()) return;
    UpdateListener();
    // Runs backwards because FreeVoice erases from the vector; the voices shifted down have
    // already been visited.
    for (size_t i = voices_.size(); i-- > 0;) {
        ALint state = AL_STOPPED;
        alGetSourcei(voices_[i].source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED)
            FreeVoice(i);
        else
            voices_[i].owner->ApplyToVoice();
    }
    if (config_.unheard)
        AdvanceUnheard(seconds);
    else
        device_.Advance(seconds);
}

void AudioSystem::AdvanceUnheard(double seconds) {
    // As much as a mix would take at once.
    seconds = std::min(seconds, AudioDevice::kMaxAdvanceSeconds);
    for (Voice& v : voices_) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) continue;
        ALfloat pitch = 1;
        alGetSourcef(v.source, AL_PITCH, &pitch);
        // Pitch scales the clock: 0.1 s at pitch 2 uses up 0.2 s of the clip.
        v.played += seconds * double(pitch);
        ALint looping = AL_FALSE;
        alGetSourcei(v.source, AL_LOOPING, &looping);
        auto clip = clips_.find(v.owner->clip);
        // A clip that is missing from the cache or null counts as length 0, so its voice stops
        // here even when looping, and fmod never divides by zero.
        const double length = clip != clips_.end() && clip->second ? double(clip->second->Length()) : 0;
        // A 2 s loop that reaches 2.1 s carries on from 0.1 s. A voice stopped here is freed by
        // the next Update.
        if (looping && length > 0)
            v.played = std::fmod(v.played, length);
        else if (v.played >= length)
            alSourceStop(v.source);
    }
}

void AudioSystem::UpdateListener() {
    AudioListener* listener = AudioListener::Current();
    // With no listener, OpenAL keeps the last position and orientation it was given.
    if (!listener) return;
    const Transform& t = listener->GetTransform();
    Vec3 position = ToOpenAlSpace(t.Position());
    Vec3 at = ToOpenAlSpace(t.Forward());
    Vec3 up = ToOpenAlSpace(t.Up());
    // OpenAL expects the forward vector first, then up, in one array of six.
    const ALfloat orientation[] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

AudioSystem* AddAudio(Engine& engine, bool forceLoopback) {
    AudioSystem::Config config;
    config.forceLoopback = forceLoopback;
    // Setting this up front makes the constructor open the device at the low rate straight away,
    // without the second Open.
    config.unheard = forceLoopback;
    // The engine takes ownership; the returned pointer is only for access and must not be deleted.
    return static_cast<AudioSystem*>(engine.AddSystem(std::make_unique<AudioSystem>(config)));
}

}  // namespace sky
