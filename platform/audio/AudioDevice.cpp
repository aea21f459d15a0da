#include "audio/AudioDevice.h"

#include <al.h>
#include <alc.h>
#include <alext.h>

#include <algorithm>
#include <cmath>

#include "core/Assert.h"
#include "core/Log.h"

namespace sky {

struct AudioDevice::State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool floatSamples = false;
    int rate = 0;
    double carryFrames = 0;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<float> scratch;
    std::vector<int16_t> shortScratch;
};

namespace {

// More than a frame's worth is never mixed at once: the loop caps frame time at 1/3 s.
constexpr double kMaxAdvanceSeconds = 0.5;

}  // namespace

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::IsLoopback() const { return state_ && state_->loopback; }

int AudioDevice::SampleRate() const { return state_ ? state_->rate : 0; }

bool AudioDevice::Open(const Options& options) {
    Close();
    auto s = std::make_unique<State>();
    if (!options.forceLoopback) {
        s->device = alcOpenDevice(options.deviceName.empty() ? nullptr : options.deviceName.c_str());
        if (s->device) {
            s->context = alcCreateContext(s->device, nullptr);
            if (!s->context || !alcMakeContextCurrent(s->context)) {
                if (s->context) alcDestroyContext(s->context);
                alcCloseDevice(s->device);
                s->device = nullptr;
                s->context = nullptr;
            }
        }
        if (s->device) {
            ALCint rate = 0;
            alcGetIntegerv(s->device, ALC_FREQUENCY, 1, &rate);
            s->rate = rate;
        } else {
            LogWarning("no sound device could be opened; sound runs silently on a loopback device");
        }
    }
    if (!s->device && !OpenLoopback(*s, options.loopbackRate)) {
        LogError("no audio device, not even a loopback one; the game runs without sound");
        return false;
    }
    state_ = std::move(s);
    return true;
}

void AudioDevice::Close() {
    if (!state_) return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(state_->context);
    alcCloseDevice(state_->device);
    state_.reset();
}

void AudioDevice::Render(size_t frames, std::vector<float>& out) {
    SKY_ASSERT(IsLoopback());
    out.resize(frames * 2);
    if (frames == 0) return;
    State& s = *state_;
    if (s.floatSamples) {
        s.renderSamples(s.device, out.data(), ALCsizei(frames));
    } else {
        s.shortScratch.resize(frames * 2);
        s.renderSamples(s.device, s.shortScratch.data(), ALCsizei(frames));
        for (size_t i = 0; i < out.size(); ++i) out[i] = float(s.shortScratch[i]) / 32768.0f;
    }
}

void AudioDevice::Advance(double seconds) {
    if (!IsLoopback() || !(seconds > 0)) return;
    State& s = *state_;
    s.carryFrames += std::min(seconds, kMaxAdvanceSeconds) * s.rate;
    double whole = std::floor(s.carryFrames);
    s.carryFrames -= whole;
    Render(size_t(whole), s.scratch);
}

bool AudioDevice::OpenLoopback(State& s, int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto isFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    s.renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !isFormatSupported || !s.renderSamples) return false;

    s.device = openLoopback(nullptr);
    if (!s.device) return false;
    s.floatSamples = isFormatSupported(s.device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
    ALCint type = s.floatSamples ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT;
    // No HRTF: output must be plain stereo panning whatever the user's configuration says.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 type,
                                 ALC_FREQUENCY,
                                 rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    s.context = alcCreateContext(s.device, attributes);
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        if (s.context) alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.device = nullptr;
        s.context = nullptr;
        return false;
    }
    s.loopback = true;
    s.rate = rate;
    return true;
}

}  // namespace sky
