#pragma once
// Text in the world that always faces the viewer. Two kinds:
// - a label (the default: a ring's number, FINISH over a pad, LOAD HERE over a truck) is laid out
//   on the screen: its height follows the distance within limits, it fades out far away, it has
//   a dark outline so that it reads on any background, and it gives way (is hidden) where it
//   would cover a label of higher priority or a panel of the HUD;
// - a sign (`sign`: the lettering of a board in the world, a level marker's plate) is painted
//   in world units where it stands, like the board it is on.
//   {"type": "WorldText", "text": "FINISH", "size": 3, "color": "#ffffff", "priority": 1}
//   {"type": "WorldText", "text": "LEVEL 3", "size": 6.2, "sign": true}

#include <functional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "scene/Component.h"
#include "ui/UiPainter.h"

namespace sky {

class WorldText : public Component {
public:
    std::string text;
    float size = 1;  ///< height of a line in world units (a label's height at its true size)
    Color color{1, 1, 1, 1};
    Vec3 offset{0};          ///< from the object's position, in world space
    bool drawOnTop = false;  ///< ignores depth (stays readable behind walls)
    bool sign = false;       ///< painted in world units, not laid out as a label
    /// Labels: where two would meet on screen the higher priority shows (then the one already
    /// shown, then the nearer).
    int32_t priority = 0;
    /// Labels: the least and the most height of a line on screen, as shares of the view's height.
    float minHeight = 0.024f;
    float maxHeight = 0.055f;
    /// Labels: fully seen up to fadeStart metres from the camera, gone at fadeEnd.
    float fadeStart = 250;
    float fadeEnd = 350;
    /// Labels: the dark edge round the letters.
    Color outline{0.04f, 0.06f, 0.09f, 0.85f};

    /// Labels: how much of the label shows after giving way (0 hidden, rising to 1 once it has
    /// room); kept by the layout from frame to frame.
    float shown = 0;

    ~WorldText() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetText(const std::string& value) { text = value; }
};

/// A label laid out on the screen for one frame.
struct PlacedLabel {
    WorldText* label = nullptr;
    Vec2 centre{0};        ///< window pixels from the top-left
    float lineHeight = 0;  ///< pixels
    float depth = 0;       ///< the anchor's depth in clip space (z / w), for the depth test
    float alpha = 0;       ///< the colour's alpha times the distance fade times `shown`
    UiRect rect;           ///< what it covers, outline included
};

/// What the layout needs of the frame: the screen camera, the window, what covers the view,
/// and the size of a text (width and height in pixels for a line height in pixels).
struct LabelFrame {
    Mat4 view{1}, projection{1};
    Vec3 cameraPosition{0};
    Vec2 window{0};
    std::vector<UiRect> cover;
    std::function<Vec2(const std::string& text, float lineHeight)> measure;
    /// Real seconds since the last frame (labels given room fade in over a short time).
    float seconds = 0;
};

/// The width of a label's dark edge, in pixels, for a line of that height.
float LabelOutlineWidth(float lineHeight);

/// Lays out the labels (signs and empty texts are left out) for the frame: sized, faded, and
/// each placed only where it covers no label placed before it (by priority, then the ones shown
/// last frame, then by distance) and no rectangle of the cover. Updates each label's `shown`.
/// The labels returned do not overlap one another nor the cover.
std::vector<PlacedLabel> PlaceLabels(const std::vector<WorldText*>& labels, const LabelFrame& frame);

/// What labels must keep clear of (the HUD's panels, the guide arrow), in window pixels from
/// the top-left, for a window of that size. Whatever covers the view adds its own while it is
/// up and removes it by the number it got.
using LabelCover = std::function<std::vector<UiRect>(Vec2 windowSize)>;
int AddLabelCover(LabelCover cover);
void RemoveLabelCover(int id);
/// Everything that covers a window of that size.
std::vector<UiRect> LabelCoverFor(Vec2 windowSize);

}  // namespace sky
