#pragma once
// The noise the surfaces and the clouds are drawn with, made at start-up: a square RGBA tile
// that repeats seamlessly. r and g are two smooth value noises (four octaves each), b and a the
// slopes along x and z of a field of waves (0.5 is flat), each channel spread over 0..255.

#include <cstdint>
#include <vector>

namespace sky {

/// size x size texels (a power of two, at least 16), row by row; the same on every run.
std::vector<uint8_t> MakeSurfaceNoise(int size);

}  // namespace sky
