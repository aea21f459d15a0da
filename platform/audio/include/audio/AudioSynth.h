#pragma once
// Clips made in code, so the game has its sounds without any recorded files.

#include <memory>
#include <string_view>
#include <vector>

#include "audio/AudioClip.h"

namespace sky {

/// Sample rate of the synthesised clips.
inline constexpr int kSynthSampleRate = 44100;

/// A synthesised clip by kind. Loops (they join their start without a click): "engine" (the
/// rotor), "warning" (an alarm), "wind", "rain" (stereo), "surf", "city" (traffic hum),
/// "siren" (a police wail), "music" (the menus' 30 s theme, stereo). One-shots: "explosion",
/// "click", "beep", "thunder" (a near strike: crack and rumble), "thunder_far" (a low roll).
/// Null for an unknown kind. The same kind always gives the same samples.
std::unique_ptr<AudioClip> SynthesizeClip(std::string_view kind);
/// A silent clip of the kind's length and channels at `sampleRate`, made at no cost: for a
/// device nobody hears, where only the timing of playback matters. Null for an unknown kind.
std::unique_ptr<AudioClip> SilentSynthClip(std::string_view kind, int sampleRate);
/// True for a kind SynthesizeClip makes.
bool IsSynthKind(std::string_view kind);
/// Every kind SynthesizeClip makes.
std::vector<std::string_view> SynthKinds();

}  // namespace sky
