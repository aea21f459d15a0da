#pragma once
// What covers the 3D view: the rectangles of everything the UI draws over it, laid out by the
// UI itself for windows of given sizes, and whether a point of the world shows in the clear
// part of a camera's picture.

#include <vector>

#include "core/Math.h"
#include "ui/UiPainter.h"

namespace sky {
class Camera;
class Object;
}  // namespace sky

namespace skylift {

/// For each window size, the window rectangles (pixels, origin top-left) of the graphics the
/// UI draws: panels, buttons, labels. Left out: what draws nothing (an empty text, a
/// see-through image), what spans most of the screen (the look-around area, a dimmed backdrop)
/// and the markers drawn over things in the world (a lock-on reticle).
std::vector<std::vector<sky::UiRect>> ViewCover(const std::vector<sky::Vec2>& windowSizes);

/// The corners of the box round a helicopter's hull (its capsule collider, down to the skids),
/// in world space; none when the object has no capsule.
std::vector<sky::Vec3> HullCorners(const sky::Object& helicopter);

/// The window rectangle the helicopter covers in the camera's picture (empty when it is not in
/// front of the camera).
sky::UiRect HullRect(const sky::Camera& camera, const sky::Object& helicopter, sky::Vec2 windowSize);

/// Where a world point shows in the camera's picture of a window of that size (pixels, origin
/// top-left); false when it lies behind the camera or outside the picture.
bool InPicture(const sky::Camera& camera, sky::Vec3 point, sky::Vec2 windowSize, sky::Vec2* at = nullptr);

/// In the picture and under none of the rectangles.
bool InClearView(const sky::Camera& camera, sky::Vec3 point, sky::Vec2 windowSize,
                 const std::vector<sky::UiRect>& cover);

}  // namespace skylift
