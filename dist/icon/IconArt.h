#pragma once
// The game's icon, drawn from its shapes: for the installed icons and the window's own.

#include <string>
#include <vector>

namespace skylift {

/// The icon as RGBA pixels (not premultiplied), size x size, top row first.
std::vector<unsigned char> DrawIconRgba(int size);
/// The icon as an SVG file (512 units square); false with a message on stderr when it cannot.
bool WriteIconSvg(const std::string& path);

}  // namespace skylift
