#pragma once
// Keeps the guide arrow ahead of the helicopter in the chase view, whatever the camera does and
// whatever the window's shape: a little beyond the helicopter and above it in the picture, clear
// of its outline and of the HUD's panels (beside it when there is no room above), at a set size
// on the screen. The guide itself (WaypointController) turns the arrow towards the goal.
//   {"type": "GuideArrowMount"}   on the "Waypoint Arrow" object

#include "core/Math.h"
#include "scene/Component.h"
#include "ui/UiPainter.h"

namespace sky {
class Camera;
}

namespace skylift {

class GuideArrowMount : public sky::Component {
public:
    /// How far beyond the helicopter the arrow stands, along the view (metres).
    float Ahead = 8;
    /// Room between the helicopter's outline and the arrow in the picture (share of its height).
    float Gap = 0.03f;
    /// The arrow's size in the picture (share of its height).
    float ScreenSize = 0.1f;
    /// The arrow's own size (the length of its mesh at scale 1, metres).
    float Length = 3.4f;
    /// How fast the arrow goes over to a new place in the picture (per second).
    float FollowRate = 12;

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    /// Where the arrow shows in the camera's picture of a window of that size (pixels from the
    /// top-left); empty when it is behind the camera.
    sky::UiRect ScreenRect(const sky::Camera& camera, sky::Vec2 windowSize) const;

private:
    bool placed_ = false;
    /// Labels in the world keep clear of the arrow.
    int labelCover_ = 0;
    /// Where the arrow is shown, as shares of the picture's width and height from the top-left.
    sky::Vec2 shown_{0.5f, 0.3f};
};

}  // namespace skylift
