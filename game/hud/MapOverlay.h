#pragma once
// Icons over a map picture (the HUD's minimap and the full-screen map): the player's marker,
// which turns with the helicopter, and icons in colours of their own for landing pads, rings,
// mission targets and, in free flight, the level markers. The objective the level's guide
// points at now (the next ring, the pick point, the pad...) is marked as a mission target over
// whatever else it is shown as. The map's camera looks straight down with north up.

#include <string>
#include <vector>

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class RectTransform;
}

namespace skylift {

class MapOverlay : public sky::Component {
public:
    /// The orthographic camera whose picture the map shows.
    sky::Handle<sky::Object> mapCamera;
    /// The map picture; the icons are placed in its rectangle.
    sky::Handle<sky::RectTransform> view;
    /// Where icons are made (a child of the view, drawn under the player's marker).
    sky::Handle<sky::RectTransform> iconLayer;
    sky::Handle<sky::Object> player;
    /// Centred in the view; moved to the helicopter's place and turned to its heading.
    sky::Handle<sky::RectTransform> playerMarker;
    std::vector<std::string> padTags{"Finish"};
    std::vector<std::string> targetTags;
    sky::Color padColor{0.18f, 0.9f, 0.42f, 1};
    sky::Color ringColor{1, 0.82f, 0, 1};
    sky::Color targetColor{1, 0.24f, 0.94f, 1};
    sky::Color markerColor{1, 0.35f, 0.12f, 1};
    /// Icon size in canvas units.
    float iconSize = 24;
    /// Level objects beyond the picture's edge stay on the edge, pointing the way.
    bool pinToEdge = true;
    /// The level's present objective gets a mission target's icon.
    bool markObjective = true;
    /// The distance fog is put off while the map shows (a map of the whole world sees far).
    bool clearFog = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    enum class Kind { Pad, Ring, Target, Marker };
    /// Where a world position lands in the view, from -1 to 1 across it (x east, y north).
    sky::Vec2 MapPoint(sky::Vec3 world) const;

private:
    struct Item {
        sky::Handle<sky::Object> object;
        Kind kind;
    };
    void Gather();
    sky::Object* Icon(size_t index, Kind kind);
    /// Puts the next free icon of that kind where the world position lands (nothing when it
    /// lies off the picture and is not pinned there).
    void Place(size_t& used, sky::Vec3 world, Kind kind, sky::Vec2 halfSize);

    std::vector<Item> items_;
    std::vector<sky::Handle<sky::Object>> icons_;
    int framesToGather_ = 0;
    float fogStart_ = 0, fogEnd_ = 0;
    bool fogCleared_ = false;
};

}  // namespace skylift
