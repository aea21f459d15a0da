#pragma once
// PNG writing for screenshots and render tests.

#include <cstdint>
#include <string>
#include <vector>

namespace sky {

/// Writes RGBA pixels (top row first) as a PNG; false with an error in the log.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
/// Reads a PNG as RGBA (top row first); false when it cannot.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba);

}  // namespace sky
