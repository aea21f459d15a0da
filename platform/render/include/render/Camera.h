#pragma once
// A camera. The enabled camera with the highest priority and no target texture draws the
// screen (a cut-scene camera with a higher priority takes over while it is enabled); a camera
// with a target texture draws into that texture every frame, for the UI to show by its id.
//   {"type": "Camera", "fieldOfView": 55, "farClip": 2000, "priority": 10}
//   {"type": "Camera", "projection": "Orthographic", "orthographicSize": 150,
//    "targetTexture": "Minimap", "textureSize": [256, 256]}

#include <string>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "ui/TextureSource.h"

namespace sky {

enum class Projection { Perspective, Orthographic };

template <>
struct EnumNames<Projection> {
    static constexpr std::pair<const char*, Projection> kValues[] = {
        {"Perspective", Projection::Perspective}, {"Orthographic", Projection::Orthographic}};
};

// The UI's image of a render texture finds its source through TextureSource.
class Camera : public Component, public TextureSource {
public:
    Projection projection = Projection::Perspective;
    float fieldOfView = 60;       ///< vertical, degrees
    float orthographicSize = 10;  ///< half the view's height in world units
    float nearClip = 0.3f;
    float farClip = 1500;
    int32_t priority = 0;
    std::string targetTexture;  ///< "" draws to the screen
    Vec2 textureSize{256, 256};

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    /// World to view: the camera looks along its forward (+z) axis.
    Mat4 ViewMatrix() const;
    /// View to clip space for a view of that width / height.
    Mat4 ProjectionMatrix(float aspect) const;
    /// The id UiPainter::DrawTexture shows this camera's target by (0 without a target).
    uint32_t TextureId() const override;

    /// The camera that draws the screen, or null.
    static Camera* ScreenCamera();
    void SetPriority(int value) { priority = value; }
};

}  // namespace sky
