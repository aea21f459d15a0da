#pragma once
// Decoded pixels of a picture made at run time (a downloaded house ad, an ad creative): what
// the network's decoder gives and what a UI sprite shows.

#include <cstdint>
#include <vector>

namespace sky {

/// Decoded pixels: RGBA, 8 bits per channel, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

}  // namespace sky
