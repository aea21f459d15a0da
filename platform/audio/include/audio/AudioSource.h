#pragma once
// A sound on an object: plays a clip by name, in 3D at the object (spatial) or 2D.
//
//   {"type": "AudioSource", "clip": "synth:engine", "loop": true, "playOnEnable": true}
//
// Disabling the component or its object stops it. The OpenAL source is borrowed from the
// audio system only while playing or paused, so many idle sources cost nothing.

#include <string>

#include "scene/Component.h"

namespace sky {

class AudioClip;

class AudioSource : public Component {
public:
    std::string clip;  ///< "synth:engine" or a file name under audio/ without ".wav"
    bool loop = false;
    bool playOnEnable = false;  ///< starts playing whenever it becomes enabled
    float volume = 1;           ///< 0..1
    float pitch = 1;            ///< playback speed, 1 = as recorded
    bool spatial = false;       ///< true: positioned at the object (mono clips only)
    float minDistance = 1;      ///< full volume up to this distance (spatial)
    float maxDistance = 500;    ///< no further fall-off beyond this distance (spatial)
    /// The volume group it belongs to ("engine", "effects"...); the group's volume scales it.
    std::string group = "effects";

    ~AudioSource() override;

    /// Plays the clip from its start (warns and does nothing while disabled).
    void Play();
    void Stop();
    void Pause();
    /// Resumes after Pause.
    void UnPause();
    /// True while sounding (not when paused, stopped or finished).
    bool IsPlaying() const;
    bool IsPaused() const;
    void SetPitch(float value);
    void SetVolume(float value);
    /// Changes the clip; a playing source stops.
    void SetClip(const std::string& name);

    void OnEnable() override;
    void OnDisable() override;
    void OnRemove() override;

private:
    friend class AudioSystem;
    /// Pushes volume, pitch, looping and position to the voice.
    void ApplyToVoice() const;
    int VoiceState() const;
    /// Sets a number field, refusing NaN and infinities (logged), and applies it at once.
    void SetNumber(float& field, float value, const char* what);

    unsigned int voice_ = 0;
};

}  // namespace sky
