/*
 * Works out which parts of a window the UI hides and where things in the world land in it. World
 * points go through the camera's view and projection to clip space, are divided by w and mapped to
 * pixels with y growing downwards. That is the space of the UI rectangles too, so the two can be
 * compared directly. Nothing is kept between calls.
 */
#include "hud/ViewCover.h"

#include <cmath>

#include "missions/WorldPointMarker.h"
#include "physics/CapsuleCollider.h"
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
    // One list per window size even when no UI is found, so callers can index the result by
    // window.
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
            // The rectangles lie graphic by graphic with one entry per window: with 3 windows,
            // graphic 2 in window 1 is entry 2 * 3 + 1 = 7.
            const sky::UiRect& r = layout.rects[i * sizes + k];
            // Negative sides become 0, so that two of them cannot multiply into a large positive
            // area.
            const sky::Vec2 size = glm::max(r.Size(), sky::Vec2(0));
            if (size.x * size.y <= kBackdrop * windowSizes[k].x * windowSizes[k].y) out[k].push_back(r);
        }
    }
    return out;
}

std::vector<sky::Vec3> HullCorners(const sky::Object& helicopter) {
    const auto* hull = helicopter.GetComponent<sky::CapsuleCollider>();
    if (!hull) return {};
    // The capsule lies along its direction axis; across it spans its radius, and the skids
    // hang below it to the root's own height.
    sky::Vec3 half(hull->radius);
    const int along = hull->direction == sky::Axis::X ? 0 : hull->direction == sky::Axis::Y ? 1 : 2;
    // A height below twice the radius must not cut into the round ends: height 1 with radius 2
    // still gives a half length of 2.
    half[along] = std::max(hull->height * 0.5f, hull->radius);
    const sky::Vec3 low = hull->center - half, high = hull->center + half;
    const sky::Vec3 min(low.x, std::min(low.y, 0.0f), low.z);
    const sky::Transform& t = helicopter.GetTransform();
    std::vector<sky::Vec3> corners;
    // Bits 0, 1 and 2 of i pick the high or low end on x, y and z; i = 5 takes high x, low y and
    // high z.
    for (int i = 0; i < 8; ++i)
        corners.push_back(t.TransformPoint(
            sky::Vec3(i & 1 ? high.x : min.x, i & 2 ? high.y : min.y, i & 4 ? high.z : min.z)));
    return corners;
}

sky::UiRect HullRect(const sky::Camera& camera, const sky::Object& helicopter, sky::Vec2 windowSize) {
    const glm::mat4 toClip = camera.ProjectionMatrix(windowSize.x / windowSize.y) * camera.ViewMatrix();
    // Starts inside out, so that the first corner sets both ends and a hull without corners ends
    // as the empty rectangle.
    sky::UiRect r{sky::Vec2(1e9f), sky::Vec2(-1e9f)};
    for (const sky::Vec3& corner : HullCorners(helicopter)) {
        const glm::vec4 clip = toClip * glm::vec4(corner, 1);
        // A single corner this close or behind gives up the whole rectangle, since dividing by a
        // zero or negative w would put it in a false place.
        if (clip.w <= camera.nearClip) return {};
        const sky::Vec2 ndc = sky::Vec2(clip.x, clip.y) / clip.w;
        // In an 800 by 600 window, ndc (0.5, 0.5) lands at pixel (600, 150); the flipped sign on y
        // turns up into down.
        const sky::Vec2 at((ndc.x + 1) * 0.5f * windowSize.x, (1 - ndc.y) * 0.5f * windowSize.y);
        r.min = glm::min(r.min, at);
        r.max = glm::max(r.max, at);
    }
    return r.max.x >= r.min.x ? r : sky::UiRect{};
}

bool InPicture(const sky::Camera& camera, sky::Vec3 point, sky::Vec2 windowSize, sky::Vec2* at) {
    const glm::vec4 clip =
        camera.ProjectionMatrix(windowSize.x / windowSize.y) * camera.ViewMatrix() * glm::vec4(point, 1);
    if (clip.w <= camera.nearClip) return false;
    const sky::Vec2 ndc = sky::Vec2(clip.x, clip.y) / clip.w;
    // A point exactly on the picture's edge still counts as in. The caller's `at` is written only
    // on success.
    if (std::abs(ndc.x) > 1 || std::abs(ndc.y) > 1 || clip.w > camera.farClip) return false;
    if (at) *at = sky::Vec2((ndc.x + 1) * 0.5f * windowSize.x, (1 - ndc.y) * 0.5f * windowSize.y);
    return true;
}

// The cover must be the list made for this same windowSize, as both are compared in pixels. A
// point on a rectangle's edge counts as covered.
bool InClearView(const sky::Camera& camera, sky::Vec3 point, sky::Vec2 windowSize,
                 const std::vector<sky::UiRect>& cover) {
    sky::Vec2 at;
    if (!InPicture(camera, point, windowSize, &at)) return false;
    for (const sky::UiRect& r : cover)
        if (at.x >= r.min.x && at.x <= r.max.x && at.y >= r.min.y && at.y <= r.max.y) return false;
    return true;
}

}  // namespace skylift
