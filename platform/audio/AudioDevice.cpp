#include "audio/AudioDevice.h"

#include <al.h>
#include <alc.h>
#include <dlfcn.h>
// OpenAL Soft's loopback device (headless runs); a browser's OpenAL has none.
#if __has_include(<alext.h>)
#include <alext.h>
#define SKY_AL_LOOPBACK 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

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
#ifdef SKY_AL_LOOPBACK
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
#endif
    std::vector<float> scratch;
    std::vector<int16_t> shortScratch;
};

namespace {

// The sound libraries write their own error lines to the terminal when there is no sound card.
// They are kept out of it: ALSA's go to our debug log (SKYLIFT_LOG=debug shows them), and the
// first becomes the reason in our one line that says sound falls back to silence.
std::mutex gLibraryMessageMutex;
std::string gFirstLibraryMessage;

extern "C" void OnAlsaMessage(const char*, int, const char*, int, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogDebug(std::string("ALSA: ") + text);
    std::lock_guard lock(gLibraryMessageMutex);
    if (gFirstLibraryMessage.empty()) gFirstLibraryMessage = text;
}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void QuietSoundLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        // OpenAL Soft reads its log level at its first call; a level the user set is kept.
        const char* level = std::getenv("ALSOFT_LOGLEVEL");
        if (!level || !*level) setenv("ALSOFT_LOGLEVEL", "0", 1);
            // OpenAL Soft loads ALSA itself; loading it first hands both the same library, whose
            // error handler is then ours. It stays loaded for the whole run. (A browser has no ALSA.)
#ifndef __EMSCRIPTEN__
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
            using SetHandler = int (*)(AlsaErrorHandler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(OnAlsaMessage);
        }
#endif
    });
    std::lock_guard lock(gLibraryMessageMutex);
    gFirstLibraryMessage.clear();
}

std::string FallbackReason() {
    std::lock_guard lock(gLibraryMessageMutex);
    return gFirstLibraryMessage.empty() ? std::string() : " (ALSA: " + gFirstLibraryMessage + ")";
}

}  // namespace

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::IsLoopback() const { return state_ && state_->loopback; }

int AudioDevice::SampleRate() const { return state_ ? state_->rate : 0; }

bool AudioDevice::Open(const Options& options) {
    Close();
    QuietSoundLibraries();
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
            LogWarning("no sound device could be opened" + FallbackReason() +
                       "; sound runs silently on a loopback device");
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
#ifdef SKY_AL_LOOPBACK
    State& s = *state_;
    if (s.floatSamples) {
        s.renderSamples(s.device, out.data(), ALCsizei(frames));
    } else {
        s.shortScratch.resize(frames * 2);
        s.renderSamples(s.device, s.shortScratch.data(), ALCsizei(frames));
        for (size_t i = 0; i < out.size(); ++i) out[i] = float(s.shortScratch[i]) / 32768.0f;
    }
#endif
}

void AudioDevice::Advance(double seconds) {
    if (!IsLoopback() || !(seconds > 0)) return;
    State& s = *state_;
    s.carryFrames += std::min(seconds, kMaxAdvanceSeconds) * s.rate;
    double whole = std::floor(s.carryFrames);
    s.carryFrames -= whole;
    Render(size_t(whole), s.scratch);
}

#ifndef SKY_AL_LOOPBACK
bool AudioDevice::OpenLoopback(State&, int) { return false; }
#else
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
#endif

}  // namespace sky
