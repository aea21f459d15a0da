/*
 * Turns a camera's pose and lens fields into view and projection matrices and picks the camera
 * that draws the screen. Enabling puts a camera in the shared ActiveList, and disabling or
 * destroying takes it out, so ScreenCamera need not walk the scene. The registration block exposes
 * the fields by name, and SetPriority to calls by name.
 */
#include "render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "render/ActiveList.h"
#include "render/RenderTextures.h"
#include "scene/Object.h"

namespace sky {

Camera::~Camera() { ActiveList<Camera>::Remove(this); }

void Camera::OnEnable() { ActiveList<Camera>::Add(this); }
void Camera::OnDisable() { ActiveList<Camera>::Remove(this); }

Mat4 Camera::ViewMatrix() const {
    // Our world is left-handed with +z forward; GL's clip space expects the camera to look
    // down -z, so the view flips z after undoing the camera's pose.
    const Transform& t = GetTransform();
    Mat4 pose = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Keeps near positive and far beyond it, since equal planes would divide by zero: nearClip 0
    // and farClip 0 give 0.001 and 0.002.
    float n = std::max(nearClip, 1e-3f), f = std::max(farClip, n + 1e-3f);
    if (aspect <= 0) aspect = 1;
    if (projection == Projection::Orthographic) {
        float h = std::max(orthographicSize, 1e-3f);
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect, n, f);
}

uint32_t Camera::TextureId() const { return RenderTextureId(targetTexture); }

Camera* Camera::ScreenCamera() {
    Camera* best = nullptr;
    // The strict comparison keeps the camera earlier in the list on equal priority.
    for (Camera* c : ActiveList<Camera>::Items())
        if (c->targetTexture.empty() && (!best || c->priority > best->priority)) best = c;
    return best;
}

SKY_REGISTER(Camera) {
    r.Field("projection", &Camera::projection);
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("orthographicSize", &Camera::orthographicSize);
    r.Field("nearClip", &Camera::nearClip);
    r.Field("farClip", &Camera::farClip);
    r.Field("priority", &Camera::priority);
    r.Field("targetTexture", &Camera::targetTexture);
    r.Field("textureSize", &Camera::textureSize);
    r.Method("SetPriority", &Camera::SetPriority);
}

}  // namespace sky
