/*
 * Turns WAV bytes into a clip of 16-bit samples and writes a clip back out as WAV. A file is read
 * whole, then parsed chunk by chunk; the first thing that does not fit is logged with the clip's
 * name and ends the parse with null, so no partly filled clip comes out. Samples stay interleaved
 * by channel, whatever the source's sample size. Lookup by name is passed to the audio system,
 * which has to exist first.
 */
#include "audio/AudioClip.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "audio/AudioSynth.h"
#include "audio/AudioSystem.h"
#include "core/Assert.h"
#include "core/Log.h"
#include "loop/Engine.h"

namespace sky {

namespace {

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the pointer's
// alignment matters: 44 AC 00 00 (hex) gives 44100.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kMaxSampleRate = 384000;

// Returns null so that a failed check can log and leave in one statement.
std::unique_ptr<AudioClip> Reject(const std::string& name, const std::string& reason) {
    LogError("audio clip \"" + name + "\" rejected: " + reason);
    return nullptr;
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
    SKY_ASSERT(sampleRate_ > 0 && (channels_ == 1 || channels_ == 2));
    SKY_ASSERT(samples_.size() % size_t(channels_) == 0);
}

const AudioClip* AudioClip::Load(const std::string& name) {
    AudioSystem* system = AudioSystem::Instance();
    if (!system) {
        LogWarning("audio clip \"" + name + "\" requested without an audio system");
        return nullptr;
    }
    return system->Clip(name);
}

// Checks the name only and never opens the file, so a true answer does not promise that the clip
// parses. Synth names are answered before the engine is needed.
bool AudioClip::Exists(const std::string& name) {
    constexpr std::string_view kSynth = "synth:";
    if (name.starts_with(kSynth)) return IsSynthKind(std::string_view(name).substr(kSynth.size()));
    // The same names the audio system accepts: a plain name under audio/.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' || !Engine::Exists())
        return false;
    // With an error code passed in, a file system error yields false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(Engine::Get().AssetPath("audio", name, ".wav"), ec);
}

std::unique_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() > kMaxFileBytes) return Reject(name, "file too large");
    // The subtraction of 8 below relies on this check too: on a shorter input it would wrap round.
    if (bytes.size() < 12) return Reject(name, "truncated header");
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Reject(name, "not a RIFF/WAVE file");
    // Sizes are checked against what is really there before anything is read through them.
    if (uint64_t(ReadU32(bytes.data() + 4)) > bytes.size() - 8)
        return Reject(name, "RIFF size larger than the file");

    bool haveFormat = false;
    uint16_t channels = 0, bits = 0, blockAlign = 0;
    uint32_t sampleRate = 0;
    size_t pos = 12;
    // The condition guarantees a whole chunk header and keeps the size check below from wrapping.
    // Fewer than 8 leftover bytes are ignored.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint64_t size = ReadU32(chunk + 4);
        if (size > bytes.size() - pos - 8) return Reject(name, "chunk size larger than the file");
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return Reject(name, "format chunk too short");
            uint16_t format = ReadU16(body);
            channels = ReadU16(body + 2);
            sampleRate = ReadU32(body + 4);
            blockAlign = ReadU16(body + 12);
            bits = ReadU16(body + 14);
            if (format != kFormatPcm) return Reject(name, "not PCM (format " + std::to_string(format) + ")");
            if (channels != 1 && channels != 2)
                return Reject(name, "unsupported channel count " + std::to_string(channels));
            if (bits != 8 && bits != 16)
                return Reject(name, "unsupported sample size " + std::to_string(bits) + " bits");
            if (sampleRate == 0 || sampleRate > kMaxSampleRate)
                return Reject(name, "bad sample rate " + std::to_string(sampleRate));
            // Also keeps the division by blockAlign below from being by zero, since channels and
            // bits are already known to be valid.
            if (blockAlign != channels * bits / 8) return Reject(name, "bad block size");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Reject(name, "data before the format chunk");
            // An incomplete last frame is dropped: 10 bytes of 4-byte frames give 2 frames.
            size_t frames = size_t(size) / blockAlign;
            if (frames == 0) return Reject(name, "no samples");
            std::vector<int16_t> samples(frames * channels);
            for (size_t i = 0; i < samples.size(); ++i) {
                if (bits == 8)
                    samples[i] = int16_t((int(body[i]) - 128) * 256);
                else
                    samples[i] = int16_t(ReadU16(body + 2 * i));
            }
            return std::make_unique<AudioClip>(name, int(sampleRate), int(channels), std::move(samples));
        }
        pos += 8 + size_t(size) + (size & 1);  // chunks are padded to even sizes
    }
    return Reject(name, haveFormat ? "no data chunk" : "no format chunk");
}

// Always writes 16-bit PCM, so a clip read from an 8-bit file comes out twice as large in data but
// with the same sample values.
std::vector<uint8_t> AudioClip::ToWav() const {
    std::vector<uint8_t> out;
    out.reserve(44 + samples_.size() * 2);  // the header and the samples: one allocation
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t dataBytes = uint32_t(samples_.size() * 2);
    const uint16_t blockAlign = uint16_t(channels_ * 2);
    tag("RIFF");
    // Counts everything after this field: 4 for the WAVE tag, 24 for the format chunk and 8 for
    // the data header. 100 mono samples give 236, in a file of 244 bytes.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(kFormatPcm);
    u16(uint16_t(channels_));
    u32(uint32_t(sampleRate_));
    u32(uint32_t(sampleRate_) * blockAlign);
    u16(blockAlign);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (int16_t s : samples_) u16(uint16_t(s));
    return out;
}

std::unique_ptr<AudioClip> AudioClip::FromWavFile(const std::string& path, const std::string& name) {
    // Opened at the end so that the position is the file's size, which is checked before any
    // memory is allocated for it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Reject(name, "cannot open " + path);
    std::streamoff size = in.tellg();
    if (size < 0) return Reject(name, "cannot read " + path);
    if (uint64_t(size) > kMaxFileBytes) return Reject(name, "file too large: " + path);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return Reject(name, "cannot read " + path);
    return FromWav(bytes, name);
}

}  // namespace sky
