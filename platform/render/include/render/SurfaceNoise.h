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

namespace sky {

/// The walls' patterns, made at start-up: kFacadeLayers square layers of size x size RGBA
/// texels, one after the other, each repeating across and up. r is the wall's shade (0.5: the
/// colour itself; floors' slabs, brick courses, ribs), g where glass is (1: a window), b the
/// glass's own shade. Layers 0..4 are the upper floors of Glass, Office and Brick walls (four
/// window cells across, four floors up) and the whole of a Shed's and a Hangar's wall (one
/// roller door's width across, the wall's height up); layers 5..7 the ground floors of the
/// first three (four shop fronts across, one floor up).
inline constexpr int kFacadeLayers = 8;
/// The facade's cells: width and height in metres of a window cell (upper floors) per style.
struct FacadeCell {
    float width, height, windowWidth, windowHeight;  ///< window sizes as fractions of the cell
};
inline constexpr FacadeCell kFacadeCells[] = {
    {1.7f, 3.6f, 0.86f, 0.74f}, {3.1f, 3.4f, 0.56f, 0.5f}, {2.7f, 3.2f, 0.4f, 0.56f}};
std::vector<uint8_t> MakeFacadeAtlas(int size);

}  // namespace sky
