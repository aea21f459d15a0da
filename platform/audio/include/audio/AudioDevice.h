#pragma once
// The OpenAL device and context. Without a sound device the game runs on a loopback device
// whose mixed output is dropped, so sources still advance and behave as they would audibly.

#include <memory>
#include <string>
#include <vector>

namespace sky {

class AudioDevice {
public:
    /// More than this is never mixed at once (the loop caps a frame at 1/3 s).
    static constexpr double kMaxAdvanceSeconds = 0.5;

    struct Options {
        bool forceLoopback = false;  ///< headless runs and tests: never touch a real device
        std::string deviceName;      ///< empty: the system's default output
        int loopbackRate = 44100;    ///< sample rate of the loopback device
    };

    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the device and makes its context current; falls back to loopback when the
    /// device cannot be opened. False (and an error in the log) when no device works at all.
    bool Open(const Options& options);
    void Close();

    bool IsOpen() const { return state_ != nullptr; }
    bool IsLoopback() const;
    /// Output sample rate (0 when closed).
    int SampleRate() const;

    /// Loopback only: mixes `frames` stereo frames into `out` (interleaved left, right).
    void Render(size_t frames, std::vector<float>& out);
    /// Loopback only: mixes and drops `seconds` of output (fractions of a frame carry over).
    void Advance(double seconds);

private:
    struct State;
    static bool OpenLoopback(State& state, int rate);
    std::unique_ptr<State> state_;
};

}  // namespace sky
