#include "view/GuideArrowMount.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "hud/ViewCover.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "render/Camera.h"
#include "render/WorldText.h"
#include "scene/Handle.h"
#include "ui/UiSystem.h"

namespace skylift {

SKY_REGISTER(GuideArrowMount) {
    r.Field("Ahead", &GuideArrowMount::Ahead);
    r.Field("Gap", &GuideArrowMount::Gap);
    r.Field("ScreenSize", &GuideArrowMount::ScreenSize);
    r.Field("Length", &GuideArrowMount::Length);
    r.Field("FollowRate", &GuideArrowMount::FollowRate);
}

namespace {

// The window the game is laid out for when no UI says otherwise.
constexpr sky::Vec2 kDefaultWindow{1280, 720};
// The least and the most the arrow is scaled to keep its size in the picture.
constexpr float kLeastScale = 0.4f, kMostScale = 2.5f;

sky::UiRect Square(sky::Vec2 centre, float half) {
    return {centre - sky::Vec2(half), centre + sky::Vec2(half)};
}

sky::Vec2 WindowSize() {
    const sky::UiSystem* ui = sky::UiSystem::Find();
    const sky::Vec2 size = ui ? ui->WindowSize() : sky::Vec2(0);
    return size.x > 0 && size.y > 0 ? size : kDefaultWindow;
}

}  // namespace

void GuideArrowMount::OnEnable() {
    placed_ = false;
    labelCover_ = sky::AddLabelCover([self = sky::Handle<GuideArrowMount>(this)](sky::Vec2 windowSize) {
        const GuideArrowMount* arrow = self.Get();
        const sky::Camera* camera = sky::Camera::ScreenCamera();
        if (!arrow || !camera || CutSceneCameraOn()) return std::vector<sky::UiRect>{};
        return std::vector<sky::UiRect>{arrow->ScreenRect(*camera, windowSize)};
    });
}

void GuideArrowMount::OnDisable() { sky::RemoveLabelCover(labelCover_); }

sky::UiRect GuideArrowMount::ScreenRect(const sky::Camera& camera, sky::Vec2 windowSize) const {
    const sky::Mat4 projection = camera.ProjectionMatrix(windowSize.x / windowSize.y);
    const sky::Vec3 centre = GetTransform().Position();
    const glm::vec4 clip = projection * camera.ViewMatrix() * glm::vec4(centre, 1);
    if (clip.w <= camera.nearClip) return {};
    const sky::Vec2 ndc = sky::Vec2(clip.x, clip.y) / clip.w;
    const sky::Vec2 at((ndc.x + 1) * 0.5f * windowSize.x, (1 - ndc.y) * 0.5f * windowSize.y);
    // Half the arrow's length in the picture, whichever way it points.
    const float scale = GetTransform().LocalScale().y;
    const float half = 0.5f * Length * scale * projection[1][1] * 0.5f * windowSize.y / clip.w;
    return Square(at, half);
}

void GuideArrowMount::OnLateFrame() {
    // Its place only matters in the picture: a run that draws nothing lays out no HUD for it.
    if (!sky::Engine::Get().Drawn()) return;
    const GameManager* gm = GameManager::instance;
    const sky::Object* heli = gm ? gm->_player.Get() : nullptr;
    sky::Camera* camera = sky::Camera::ScreenCamera();
    // A cut scene's camera does not show the arrow (the guide hides it meanwhile).
    if (!heli || !camera || CutSceneCameraOn()) return;
    const sky::Vec2 window = WindowSize();
    const sky::UiRect hull = HullRect(*camera, *heli, window);
    if (hull.max.x <= hull.min.x) return;  // the helicopter is not in front of the camera

    // Candidate places in the picture, best first: above the helicopter, then beside it.
    const float size = ScreenSize * window.y;
    const float gap = Gap * window.y;
    const sky::Vec2 middle = 0.5f * (hull.min + hull.max);
    const sky::Vec2 candidates[] = {
        {middle.x, hull.min.y - gap - size / 2},
        {hull.max.x + gap + size / 2, middle.y},
        {hull.min.x - gap - size / 2, middle.y},
    };
    const std::vector<sky::UiRect> cover = ViewCover({window}).front();
    const sky::UiRect picture{sky::Vec2(0), window};
    auto clear = [&](sky::Vec2 at) {
        const sky::UiRect r = Square(at, size / 2);
        if (r.min.x < picture.min.x || r.min.y < picture.min.y || r.max.x > picture.max.x ||
            r.max.y > picture.max.y)
            return false;
        return std::none_of(cover.begin(), cover.end(),
                            [&](const sky::UiRect& c) { return sky::Overlaps(c, r); });
    };
    sky::Vec2 chosen = candidates[0];
    if (const auto* it = std::find_if(std::begin(candidates), std::end(candidates), clear);
        it != std::end(candidates))
        chosen = *it;
    else
        chosen = glm::clamp(chosen, sky::Vec2(size / 2), window - sky::Vec2(size / 2));

    // The place in the picture eases over (from above to beside and back); the world place is
    // taken from it and the camera anew in every frame, so the arrow keeps up with a fast flight.
    const sky::Vec2 share = chosen / window;
    const float follow = std::clamp(FollowRate * sky::Engine::Get().UnscaledDeltaTime(), 0.0f, 1.0f);
    shown_ = placed_ ? glm::mix(shown_, share, follow) : share;
    placed_ = true;

    // From the picture back into the world, a little beyond the helicopter along the view.
    const sky::Transform& view = camera->GetTransform();
    const sky::Mat4 projection = camera->ProjectionMatrix(window.x / window.y);
    const float depth = std::max(glm::dot(heli->GetTransform().Position() - view.Position(), view.Forward()),
                                 camera->nearClip) +
                        Ahead;
    const sky::Vec2 ndc(shown_.x * 2 - 1, 1 - shown_.y * 2);
    const sky::Vec3 local(ndc.x * depth / projection[0][0], ndc.y * depth / projection[1][1], depth);
    GetTransform().SetPosition(view.Position() + view.Right() * local.x + view.Up() * local.y +
                               view.Forward() * local.z);
    // The same size in the picture at any distance.
    const float worldSize = size * depth / (projection[1][1] * 0.5f * window.y);
    GetTransform().SetLocalScale(
        sky::Vec3(std::clamp(worldSize / std::max(Length, 0.01f), kLeastScale, kMostScale)));
}

}  // namespace skylift
