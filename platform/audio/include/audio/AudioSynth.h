#pragma once
// Clips made in code, so the game has its basic sounds without any files.

#include <memory>
#include <string_view>

#include "audio/AudioClip.h"

namespace sky {

/// Sample rate of the synthesised clips.
inline constexpr int kSynthSampleRate = 44100;

/// A synthesised clip by kind: "engine" (seamless rotor loop), "explosion", "click", "beep",
/// "warning" (an alarm loop).
/// Null for an unknown kind. The same kind always gives the same samples.
std::unique_ptr<AudioClip> SynthesizeClip(std::string_view kind);
/// True for a kind SynthesizeClip makes.
bool IsSynthKind(std::string_view kind);

}  // namespace sky
