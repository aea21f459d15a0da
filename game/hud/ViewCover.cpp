#include "hud/ViewCover.h"

#include <cmath>

#include "missions/WorldPointMarker.h"
#include "render/Camera.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

namespace skylift {

namespace {

// A graphic fainter than this is not seen; one over this share of the screen is a backdrop.
constexpr float kSeen = 0.05f;
constexpr float kBackdrop = 0.5f;

}  // namespace

std::vector<std::vector<sky::UiRect>> ViewCover(const std::vector<sky::Vec2>& windowSizes) {
    std::vector<std::vector<sky::UiRect>> out(windowSizes.size());
    const sky::UiSystem* ui = sky::UiSystem::Find();
    if (!ui) return out;
    const sky::UiSystem::Layout layout = ui->LayOut(windowSizes);
    const size_t sizes = layout.windows;
    for (size_t i = 0; i < layout.graphics.size(); ++i) {
        const sky::Graphic& g = *layout.graphics[i].graphic;
        if (g.color.a < kSeen) continue;
        if (const auto* text = dynamic_cast<const sky::Text*>(&g); text && text->text.empty()) continue;
        if (g.GetObject().GetComponent<WorldPointMarker>()) continue;
        for (size_t k = 0; k < sizes; ++k) {
            const sky::UiRect& r = layout.rects[i * sizes + k];
            const sky::Vec2 size = glm::max(r.Size(), sky::Vec2(0));
            if (size.x * size.y <= kBackdrop * windowSizes[k].x * windowSizes[k].y) out[k].push_back(r);
        }
    }
    return out;
}

bool InPicture(const sky::Camera& camera, sky::Vec3 point, sky::Vec2 windowSize, sky::Vec2* at) {
    const glm::vec4 clip =
        camera.ProjectionMatrix(windowSize.x / windowSize.y) * camera.ViewMatrix() * glm::vec4(point, 1);
    if (clip.w <= camera.nearClip) return false;
    const sky::Vec2 ndc = sky::Vec2(clip.x, clip.y) / clip.w;
    if (std::abs(ndc.x) > 1 || std::abs(ndc.y) > 1 || clip.w > camera.farClip) return false;
    if (at) *at = sky::Vec2((ndc.x + 1) * 0.5f * windowSize.x, (1 - ndc.y) * 0.5f * windowSize.y);
    return true;
}

bool InClearView(const sky::Camera& camera, sky::Vec3 point, sky::Vec2 windowSize,
                 const std::vector<sky::UiRect>& cover) {
    sky::Vec2 at;
    if (!InPicture(camera, point, windowSize, &at)) return false;
    for (const sky::UiRect& r : cover)
        if (at.x >= r.min.x && at.x <= r.max.x && at.y >= r.min.y && at.y <= r.max.y) return false;
    return true;
}

}  // namespace skylift
