/*
 * Lays out floating text labels for one view. PlaceLabels projects each usable anchor to window
 * pixels, sizes and fades the label by distance, then gives out room greedily so that placed
 * rectangles never overlap. Each label's shown value carries over between calls: it drives the
 * fade-in and favours labels already on screen. Other code reserves areas through AddLabelCover;
 * LabelCoverFor gathers those rectangles, and PlaceLabels avoids the ones its caller puts in
 * frame.cover.
 */
#include "render/WorldText.h"

#include <algorithm>
#include <cmath>

#include "reflect/Reflect.h"
#include "render/ActiveList.h"

namespace sky {

namespace {

// A label given room comes up over this long (seconds).
constexpr float kFadeInSeconds = 0.25f;
// A label's anchor this far outside the picture (in half widths) is left out.
constexpr float kOffScreen = 1.5f;

// A function-local static is built on first use, so registering a cover during another file's
// static initialisation works.
std::vector<std::pair<int, LabelCover>>& Covers() {
    static std::vector<std::pair<int, LabelCover>> covers;
    return covers;
}

}  // namespace

WorldText::~WorldText() { ActiveList<WorldText>::Remove(this); }

void WorldText::OnEnable() { ActiveList<WorldText>::Add(this); }
void WorldText::OnDisable() {
    ActiveList<WorldText>::Remove(this);
    // Starts the fade-in from nothing when the label is enabled again.
    shown = 0;
}

// A line of 20 pixels gives 1.4, raised to 1.5; 40 gives 2.8; 60 gives 4.2, cut to 3.5.
float LabelOutlineWidth(float lineHeight) { return std::clamp(lineHeight * 0.07f, 1.5f, 3.5f); }

// Advances shown by frame.seconds on each call, so a second call for the same frame would fade
// labels in twice as fast.
std::vector<PlacedLabel> PlaceLabels(const std::vector<WorldText*>& labels, const LabelFrame& frame) {
    struct Candidate {
        PlacedLabel placed;
        float distance;
        bool wasShown;
    };
    const Mat4 viewProjection = frame.projection * frame.view;
    // This element is 0 in a perspective matrix and 1 in an orthographic one.
    const bool perspective = frame.projection[3][3] == 0;
    // Pixels per world unit: at depth 1 in a perspective view, everywhere in an orthographic one.
    const float focal = frame.projection[1][1] * frame.window.y * 0.5f;
    std::vector<Candidate> candidates;
    for (WorldText* label : labels) {
        if (label->sign || label->text.empty() || label->size <= 0) continue;
        const Vec3 anchor = label->GetTransform().Position() + label->offset;
        const glm::vec4 clip = viewProjection * glm::vec4(anchor, 1);
        const float distance = glm::length(anchor - frame.cameraPosition);
        // At or behind the camera plane w is not positive; dividing by it would mirror the point
        // or blow up.
        const Vec2 ndc = clip.w > 1e-4f ? Vec2(clip.x, clip.y) / clip.w : Vec2(0);
        if (clip.w <= 1e-4f || distance >= label->fadeEnd || std::abs(ndc.x) > kOffScreen ||
            std::abs(ndc.y) > kOffScreen) {
            label->shown = 0;
            continue;
        }
        // With a 60 degree view and a 720 pixel window focal is about 624, so size 1 at depth 20
        // is about 31 pixels.
        const float natural = label->size * focal / (perspective ? clip.w : 1.0f);
        const float least = label->minHeight * frame.window.y;
        // std::clamp needs its low bound no greater than its high one, so minHeight wins over a
        // smaller maxHeight.
        const float most = std::max(label->minHeight, label->maxHeight) * frame.window.y;
        const float lineHeight = std::clamp(natural, least, most);
        const Vec2 extent = frame.measure ? frame.measure(label->text, lineHeight)
                                          : Vec2(0.6f * lineHeight * float(label->text.size()), lineHeight);
        const Vec2 centre((ndc.x + 1) * 0.5f * frame.window.x, (1 - ndc.y) * 0.5f * frame.window.y);
        const Vec2 half = extent * 0.5f + Vec2(LabelOutlineWidth(lineHeight) + 1);
        // The end is kept at least 1 past the start, because smoothstep is undefined for equal
        // edges.
        const float fade =
            distance <= label->fadeStart
                ? 1.0f
                : 1.0f - glm::smoothstep(label->fadeStart, std::max(label->fadeEnd, label->fadeStart + 1),
                                         distance);
        Candidate c;
        c.placed.label = label;
        c.placed.centre = centre;
        c.placed.lineHeight = lineHeight;
        c.placed.depth = clip.z / clip.w;
        c.placed.alpha = label->color.a * fade;
        c.placed.rect = UiRect{centre - half, centre + half};
        c.distance = distance;
        c.wasShown = label->shown > 0;
        candidates.push_back(c);
    }
    // Within a priority, labels already shown go first, so two at similar distances don't swap
    // places as the camera moves.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.placed.label->priority != b.placed.label->priority)
            return a.placed.label->priority > b.placed.label->priority;
        if (a.wasShown != b.wasShown) return a.wasShown;
        return a.distance < b.distance;
    });
    std::vector<PlacedLabel> placed;
    for (Candidate& c : candidates) {
        WorldText& label = *c.placed.label;
        const auto covers = [&](const UiRect& r) { return Overlaps(r, c.placed.rect); };
        if (std::any_of(frame.cover.begin(), frame.cover.end(), covers) ||
            std::any_of(placed.begin(), placed.end(), [&](const PlacedLabel& p) { return covers(p.rect); })) {
            label.shown = 0;
            continue;
        }
        // At 60 frames a second this adds about 0.067 a frame, reaching full after 15.
        label.shown = std::min(1.0f, label.shown + frame.seconds / kFadeInSeconds);
        c.placed.alpha *= label.shown;
        placed.push_back(c.placed);
    }
    return placed;
}

// Ids start at 1 and are not reused after removal.
int AddLabelCover(LabelCover cover) {
    static int last = 0;
    Covers().emplace_back(++last, std::move(cover));
    return last;
}

void RemoveLabelCover(int id) {
    std::erase_if(Covers(), [id](const auto& c) { return c.first == id; });
}

std::vector<UiRect> LabelCoverFor(Vec2 windowSize) {
    std::vector<UiRect> out;
    // A cover must not add or remove covers while it runs, as that could invalidate this loop's
    // iterators.
    for (const auto& [id, cover] : Covers()) {
        std::vector<UiRect> rects = cover(windowSize);
        out.insert(out.end(), rects.begin(), rects.end());
    }
    return out;
}

SKY_REGISTER(WorldText) {
    r.Field("text", &WorldText::text);
    r.Field("size", &WorldText::size);
    r.Field("color", &WorldText::color);
    r.Field("offset", &WorldText::offset);
    r.Field("drawOnTop", &WorldText::drawOnTop);
    r.Field("sign", &WorldText::sign);
    r.Field("priority", &WorldText::priority);
    r.Field("minHeight", &WorldText::minHeight);
    r.Field("maxHeight", &WorldText::maxHeight);
    r.Field("fadeStart", &WorldText::fadeStart);
    r.Field("fadeEnd", &WorldText::fadeEnd);
    r.Field("outline", &WorldText::outline);
    r.Method("SetText", &WorldText::SetText);
}

}  // namespace sky
