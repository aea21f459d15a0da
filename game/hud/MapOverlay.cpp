/*
 * Draws map icons by turning world positions into places on the map picture. Gather collects the
 * objects worth showing at intervals, while OnLateFrame projects them afresh through MapPoint and
 * Place. Icons come from a pool that grows on demand: `used` counts those taken this frame, and
 * the rest are hidden. Later pool entries are drawn over earlier ones, so the order of items_
 * decides what covers what. OnEnable and OnDisable put the distance fog off and back.
 */
#include "hud/MapOverlay.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "flow/LevelNumberSpawner.h"
#include "loop/Engine.h"
#include "missions/Checkpoint.h"
#include "missions/CurrentObjective.h"
#include "reflect/Reflect.h"
#include "render/Camera.h"
#include "render/RenderSettings.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace skylift {

SKY_REGISTER(MapOverlay) {
    r.Field("mapCamera", &MapOverlay::mapCamera);
    r.Field("view", &MapOverlay::view);
    r.Field("iconLayer", &MapOverlay::iconLayer);
    r.Field("player", &MapOverlay::player);
    r.Field("playerMarker", &MapOverlay::playerMarker);
    r.Field("padTags", &MapOverlay::padTags);
    r.Field("targetTags", &MapOverlay::targetTags);
    r.Field("padColor", &MapOverlay::padColor);
    r.Field("ringColor", &MapOverlay::ringColor);
    r.Field("targetColor", &MapOverlay::targetColor);
    r.Field("markerColor", &MapOverlay::markerColor);
    r.Field("iconSize", &MapOverlay::iconSize);
    r.Field("pinToEdge", &MapOverlay::pinToEdge);
    r.Field("markObjective", &MapOverlay::markObjective);
    r.Field("clearFog", &MapOverlay::clearFog);
}

namespace {

// The scene is searched a few times a second; positions follow every frame.
constexpr int kGatherEvery = 15;

}  // namespace

// Divides the offset from the camera by half the area it sees. With orthographicSize 100 and a 200
// by 100 texture, half is (200, 100), so a point 50 east and 50 north lands at (0.25, 0.5). The
// result is not clamped: beyond 1 means off the picture.
sky::Vec2 MapOverlay::MapPoint(sky::Vec3 world) const {
    const sky::Object* camObject = mapCamera.Get();
    const sky::Camera* cam = camObject ? camObject->GetComponent<sky::Camera>() : nullptr;
    // Without a usable camera everything maps to the centre, and the division below never meets a
    // zero size.
    if (!cam || !(cam->orthographicSize > 0)) return sky::Vec2(0);
    const sky::Vec3 c = camObject->GetTransform().Position();
    const float aspect = cam->textureSize.y > 0 ? cam->textureSize.x / cam->textureSize.y : 1.0f;
    const sky::Vec2 half(cam->orthographicSize * aspect, cam->orthographicSize);
    return sky::Vec2(world.x - c.x, world.z - c.z) / half;
}

// Adds pads, rings, targets and markers in that order in both branches, so where icons overlap a
// target lies over a pad. An object that fits two kinds is listed once for each.
void MapOverlay::Gather() {
    items_.clear();
    auto& engine = sky::Engine::Get();
    // What the map shows lives in the level in play and among the level markers: in the game
    // scene only those trees are searched, not the thousands of objects of the world around them.
    std::vector<sky::Object*> roots;
    if (const GameManager* gm = GameManager::instance) {
        if (sky::Transform* level = gm->_levelManager.Get()) {
            while (level->Parent()) level = level->Parent();
            roots.push_back(&level->GetObject());
        }
        if (sky::Object* markers = gm->LevelSelectionParent.Get()) roots.push_back(markers);
    }
    // With no GameManager, or one that names neither tree, the whole scene is searched instead.
    if (roots.empty()) {
        for (const std::string& tag : padTags)
            for (sky::Object* o : engine.FindAllWithTag(tag)) items_.push_back({o, Kind::Pad});
        for (Checkpoint* ring : engine.FindComponents<Checkpoint>())
            items_.push_back({&ring->GetObject(), Kind::Ring});
        for (const std::string& tag : targetTags)
            for (sky::Object* o : engine.FindAllWithTag(tag)) items_.push_back({o, Kind::Target});
        for (LevelNumberSpawner* marker : engine.FindComponents<LevelNumberSpawner>())
            items_.push_back({&marker->GetObject(), Kind::Marker});
        return;
    }
    auto each = [&](auto&& f) {
        for (sky::Object* root : roots) root->ForEachInTree(f, false);
    };
    // Each kind gets its own walk through the trees, which keeps the drawing order; one shared
    // walk would mix the kinds.
    for (const std::string& tag : padTags)
        each([&](sky::Object& o) {
            if (o.Tag() == tag) items_.push_back({&o, Kind::Pad});
        });
    each([&](sky::Object& o) {
        for (Checkpoint* ring : o.GetComponents<Checkpoint>())
            items_.push_back({&ring->GetObject(), Kind::Ring});
    });
    for (const std::string& tag : targetTags)
        each([&](sky::Object& o) {
            if (o.Tag() == tag) items_.push_back({&o, Kind::Target});
        });
    each([&](sky::Object& o) {
        for (LevelNumberSpawner* marker : o.GetComponents<LevelNumberSpawner>())
            items_.push_back({&marker->GetObject(), Kind::Marker});
    });
}

// Returns the pool entry at `index`, creating entries up to it if needed. Sprite, colour and size
// are set on each call, because the same entry may have stood for another kind in the frame
// before. At iconSize 24 a target is 28.8 across and a marker 19.2.
sky::Object* MapOverlay::Icon(size_t index, Kind kind) {
    sky::RectTransform* layer = iconLayer.Get();
    if (!layer) return nullptr;
    while (icons_.size() <= index) {
        sky::Object* icon = sky::Engine::Get().CreateObject("MapIcon", &layer->GetTransform());
        auto* rect = icon->AddComponent<sky::RectTransform>();
        rect->sizeDelta = sky::Vec2(iconSize);
        auto* image = icon->AddComponent<sky::Image>();
        image->raycastTarget = false;
        icons_.emplace_back(icon);
    }
    sky::Object* icon = icons_[index].Get();
    if (!icon) return nullptr;
    auto* image = icon->GetComponent<sky::Image>();
    auto* rect = icon->GetComponent<sky::RectTransform>();
    switch (kind) {
        case Kind::Pad:
            image->sprite = "rounded";
            image->color = padColor;
            rect->sizeDelta = sky::Vec2(iconSize);
            break;
        case Kind::Ring:
            image->sprite = "ring";
            image->color = ringColor;
            rect->sizeDelta = sky::Vec2(iconSize);
            break;
        case Kind::Target:
            image->sprite = "star";
            image->color = targetColor;
            rect->sizeDelta = sky::Vec2(iconSize * 1.2f);
            break;
        case Kind::Marker:
            image->sprite = "circle";
            image->color = markerColor;
            rect->sizeDelta = sky::Vec2(iconSize * 0.8f);
            break;
    }
    return icon;
}

void MapOverlay::Place(size_t& used, sky::Vec3 world, Kind kind, sky::Vec2 halfSize) {
    sky::Vec2 p = MapPoint(world);
    const bool outside = std::fabs(p.x) > 1 || std::fabs(p.y) > 1;
    if (outside) {
        // Level markers are many: only the level's own objects are pinned to the edge.
        if (!pinToEdge || kind == Kind::Marker) return;
        // Dividing by the larger component moves the point to the edge without changing its
        // direction: (2, 0.5) becomes (1, 0.25). The divisor is above 1 here, so it cannot be
        // zero.
        p /= std::max(std::fabs(p.x), std::fabs(p.y));
    }
    sky::Object* icon = Icon(used, kind);
    if (!icon) return;
    // Counted only once an icon is really in use, so points left off the map take no pool entry.
    ++used;
    icon->SetActive(true);
    // Kept inside the edge by its own half size (a target's star is larger), so a pinned icon
    // shows whole.
    auto* rect = icon->GetComponent<sky::RectTransform>();
    // With a half size of 100 and an icon of 24, the inset is 88, so an icon pinned at 1 reaches
    // exactly to 100. The lower bound of 0 keeps a picture smaller than the icon from mirroring
    // positions.
    const sky::Vec2 inset = glm::max(halfSize - rect->sizeDelta * 0.5f, sky::Vec2(0));
    rect->anchoredPosition = p * inset;
}

void MapOverlay::OnEnable() {
    // Makes the next drawn frame gather at once instead of showing a list from before the map was
    // closed.
    framesToGather_ = 0;
    // The fogCleared_ test protects the saved distances: saving again while the fog is off would
    // store the huge values as the ones to restore.
    if (!clearFog || fogCleared_) return;
    fogStart_ = sky::CurrentSky().fogStart;
    fogEnd_ = sky::CurrentSky().fogEnd;
    sky::SetFogDistances(1e6f, 2e6f);
    fogCleared_ = true;
}

// Restores the fog only if this overlay put it off, so a map without clearFog leaves the distances
// alone.
void MapOverlay::OnDisable() {
    if (!fogCleared_) return;
    sky::SetFogDistances(fogStart_, fogEnd_);
    fogCleared_ = false;
}

void MapOverlay::OnLateFrame() {
    // The icons are only ever looked at (they take no pointer): runs never drawn leave them out.
    if (!sky::Engine::Get().Drawn()) return;
    sky::RectTransform* picture = view.Get();
    if (!picture) return;
    // Counts down from 15, so the search runs on every fifteenth drawn frame, and at once when the
    // counter is 0.
    if (--framesToGather_ <= 0) {
        Gather();
        framesToGather_ = kGatherEvery;
    }
    const sky::Vec2 halfSize = picture->Rect().Size() * 0.5f;

    if (sky::RectTransform* marker = playerMarker.Get())
        if (const sky::Object* heli = player.Get()) {
            const sky::Transform& t = heli->GetTransform();
            marker->anchoredPosition = MapPoint(t.Position()) * halfSize;
            // Heading clockwise from north; the picture turns counter-clockwise for positive angles.
            const sky::Vec3 f = t.Rotation() * sky::Vec3(0, 0, 1);
            // East and north are swapped in atan2 so that north is 0 and east is 90. Facing east
            // gives a heading of 90 and a turn of -90.
            const float heading = glm::degrees(std::atan2(f.x, f.z));
            marker->GetTransform().SetLocalEulerAngles(sky::Vec3(0, 0, -heading));
        }

    size_t used = 0;
    for (const Item& item : items_) {
        const sky::Object* o = item.object.Get();
        // The list can be several frames old, so objects removed or switched off since the last
        // search are passed over here.
        if (!o || !o->ActiveInHierarchy() || o->MarkedForRemoval()) continue;
        Place(used, o->GetTransform().Position(), item.kind, halfSize);
    }
    if (markObjective)
        if (const Objective goal = CurrentObjective()) {
            // Avoids a second star on an objective that the list already holds as a target.
            const bool shownAsTarget = std::any_of(items_.begin(), items_.end(), [&](const Item& item) {
                return item.kind == Kind::Target && item.object.Get() == goal.object.Get();
            });
            // Made last, so it is drawn over the ring or the pad it marks.
            if (!shownAsTarget) Place(used, goal.point, Kind::Target, halfSize);
        }
    // Hides what an earlier, fuller frame left over. The icons stay in the pool for reuse.
    for (size_t i = used; i < icons_.size(); ++i)
        if (sky::Object* icon = icons_[i].Get(); icon && icon->ActiveSelf()) icon->SetActive(false);
}

}  // namespace skylift
