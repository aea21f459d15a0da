#pragma once
// Sound data: 16-bit PCM, mono or stereo, from WAV files or synthesised in code.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sky {

class AudioClip {
public:
    /// Largest WAV file accepted; bigger ones are rejected before they are read.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    /// Interleaved samples (channels per frame).
    const std::vector<int16_t>& Samples() const { return samples_; }
    size_t FrameCount() const { return samples_.size() / size_t(channels_); }
    float Length() const { return float(FrameCount()) / float(sampleRate_); }

    /// The OpenAL buffer (0 until the audio system uploaded the clip).
    unsigned int Buffer() const { return buffer_; }
    void SetBuffer(unsigned int buffer) { buffer_ = buffer; }

    /// A cached clip by name: "synth:engine" etc., or <assetDir>/audio/NAME.wav.
    /// Null (and an error in the log, once per name) when it cannot be had or there is no
    /// audio system.
    static const AudioClip* Load(const std::string& name);

    /// True when Load could have the clip: a known "synth:" kind or a file under audio/
    /// (looked at, not read; needs no audio system).
    static bool Exists(const std::string& name);

    /// Decodes a WAV file's bytes (PCM 8/16-bit, mono/stereo); null and a logged error when broken.
    static std::unique_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, const std::string& name);
    /// The clip as a 16-bit PCM WAV file's bytes (what FromWav reads back).
    std::vector<uint8_t> ToWav() const;
    /// Reads and decodes a WAV file; null and a logged error when missing or broken.
    static std::unique_ptr<AudioClip> FromWavFile(const std::string& path, const std::string& name);

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<int16_t> samples_;
    unsigned int buffer_ = 0;
};

}  // namespace sky
