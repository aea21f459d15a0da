#pragma once
// The sound service in the loop: the device, master volume and mute, the clip cache and the
// OpenAL sources ("voices") lent to playing AudioSource components.
//
// Once per frame, after the frame (the loop's Render step), it moves the listener and the
// spatial sources to their objects, takes back the voices of sources that finished, and on a
// loopback device mixes and drops the frame's length of output so playback advances. Where
// nobody listens (Config::unheard) nothing is mixed: each voice's place in its clip is kept
// by the clock instead, at its pitch, and a sound that does not loop stops when its clip is over.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioDevice.h"
#include "core/Math.h"
#include "loop/Engine.h"

namespace sky {

class AudioSource;

/// World axes (x right, y up, z forward) to OpenAL's right-handed axes (z backward).
inline Vec3 ToOpenAlSpace(Vec3 world) { return {world.x, world.y, -world.z}; }

class AudioSystem : public EngineSystem {
public:
    struct Config {
        bool forceLoopback = false;  ///< headless runs and tests
        std::string deviceName;      ///< empty: the default output
        int maxVoices = 32;          ///< sources that may sound at once
        int loopbackRate = 44100;    ///< sample rate of a loopback device
        /// Nobody listens (headless runs): a loopback device at kUnheardLoopbackRate, brought
        /// up to date every kUnheardUpdateSeconds instead of every frame, and never mixed;
        /// synthesised clips are silent stand-ins of their length, made without synthesis.
        /// Also set when no sound device opens and the system falls back on a loopback device.
        bool unheard = false;
    };

    /// Playback keeps its timing when nobody hears it (sounds still end when they would),
    /// with nothing mixed and fewer updates.
    static constexpr int kUnheardLoopbackRate = 8000;
    static constexpr double kUnheardUpdateSeconds = 0.125;

    explicit AudioSystem(Config config);
    ~AudioSystem() override;

    /// The running audio system, or null.
    static AudioSystem* Instance();

    /// False when not even a loopback device could be opened: everything is then silent.
    bool HasDevice() const { return device_.IsOpen(); }
    AudioDevice& Device() { return device_; }

    /// Master mute (the "sounds muted" setting); playback goes on, unheard.
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }
    /// Master volume 0..1.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return masterVolume_; }
    /// Volume 0..1 of a group of sources (AudioSource::group); groups never set play at 1.
    /// Playing sources follow from the next frame on.
    void SetGroupVolume(const std::string& group, float volume);
    float GroupVolume(std::string_view group) const;

    /// A clip by name, loaded and uploaded once: "synth:KIND" or <assetDir>/audio/NAME.wav.
    /// Null when it cannot be had (logged once per name).
    const AudioClip* Clip(const std::string& name);
    /// Adds a clip made by the game under its own name; an existing clip of that name is kept
    /// (and a warning logged). Returns the cached clip, or null when it cannot be uploaded.
    const AudioClip* AddClip(std::unique_ptr<AudioClip> clip);

    int MaxVoices() const { return config_.maxVoices; }
    bool Unheard() const { return config_.unheard; }
    /// True when a running audio system plays to someone: components whose only work is
    /// shaping sound skip it otherwise.
    static bool Heard() {
        const AudioSystem* audio = Instance();
        return audio && audio->HasDevice() && !audio->Unheard();
    }
    int VoiceCount() const { return int(voices_.size()); }

    void Render() override;
    /// The per-frame work with an explicit frame length (Render passes the unscaled frame time).
    void Update(double seconds);

    /// Lends an OpenAL source to `owner`, taking one from another source when all are in use
    /// (finished ones first, then paused ones, then the oldest one-shot, then the oldest loop). 0 when none
    /// can be had.
    unsigned int AcquireVoice(AudioSource& owner);
    /// Stops and frees the owner's source.
    void ReleaseVoice(AudioSource& owner);
    /// The owner's voice plays its clip from the start again.
    void RestartVoice(const AudioSource& owner);

private:
    struct Voice {
        unsigned int source = 0;
        AudioSource* owner = nullptr;
        uint64_t serial = 0;
        double played = 0;  ///< seconds of its clip played (unheard: the clock keeps it)
    };

    const AudioClip* Upload(const std::string& name, std::unique_ptr<AudioClip> clip);
    std::unique_ptr<AudioClip> Make(const std::string& name);
    void ApplyListenerGain();
    void UpdateListener();
    void FreeVoice(size_t index);
    /// Unheard playback: moves each playing voice on by `seconds` at its pitch.
    void AdvanceUnheard(double seconds);

    Config config_;
    double unheardPending_ = 0;  ///< frame time not yet passed on to an unheard device
    AudioDevice device_;
    bool muted_ = false;
    float masterVolume_ = 1;
    std::map<std::string, float, std::less<>> groupVolumes_;
    std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips_;  ///< null: failed, logged
    std::vector<Voice> voices_;
    uint64_t nextSerial_ = 1;
};

/// Creates the audio system and adds it to the engine's loop. A forced loopback device (headless
/// runs) is never heard (Config::unheard).
AudioSystem* AddAudio(Engine& engine, bool forceLoopback);

}  // namespace sky
