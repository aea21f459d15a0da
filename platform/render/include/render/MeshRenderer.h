#pragma once
// Draws one generated mesh with a simple material.
//   {"type": "MeshRenderer", "mesh": "Box", "size": [4, 1, 4], "color": "#ff8800"}
//   {"type": "MeshRenderer", "mesh": "Torus", "size": [6, 6, 6], "thickness": 0.1,
//    "color": "#ffd000", "emissive": "#806000"}
//   {"type": "MeshRenderer", "mesh": "Terrain", "size": [500, 1, 500], "resolution": 3,
//    "heights": [0, 0, 0, 0, 12, 0, 0, 0, 0], "color": "#5a8f3c", "surface": "Rock"}
//   {"type": "MeshRenderer", "mesh": "Box", "color": "#6f93b5", "surface": "Glass"}
// Meshes of the same shape share one buffer and are drawn instanced. A surface other than
// Plain is drawn with a pattern of its own over the colour (see Surface); at Low, and for
// shapes it does not fit, it is drawn plain.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/ActiveList.h"
#include "render/MeshBuilder.h"
#include "scene/Component.h"

namespace sky {

/// What a mesh's faces are made of, drawn by the mesh shader over the renderer's colour:
///   Glass, Office, Brick, Shed, Hangar  a box's walls with windows, floors and entrances
///       (downtown curtain walls, punched office windows, old-town brick, port sheds with roller
///       doors, hangars with one great door) and its top as a roof with a parapet
///   Grass, Field, Sand, Rock, Asphalt, Paving  ground: patches of lighter and darker grass,
///       furrowed fields, rippled sand, terrain that turns to rock on its slopes and snow on
///       its peaks, speckled asphalt, paving slabs
///   Water, Wake  moving water with the sky's reflection, the sun's glint and a light edge
///       at its shore (a box's or a cylinder's rim); a wake is water foaming behind a ship
enum class Surface {
    Plain,
    Glass,
    Office,
    Brick,
    Shed,
    Hangar,
    Grass,
    Field,
    Sand,
    Rock,
    Asphalt,
    Paving,
    Water,
    Wake
};

template <>
struct EnumNames<Surface> {
    static constexpr std::pair<const char*, Surface> kValues[] = {
        {"Plain", Surface::Plain}, {"Glass", Surface::Glass},     {"Office", Surface::Office},
        {"Brick", Surface::Brick}, {"Shed", Surface::Shed},       {"Hangar", Surface::Hangar},
        {"Grass", Surface::Grass}, {"Field", Surface::Field},     {"Sand", Surface::Sand},
        {"Rock", Surface::Rock},   {"Asphalt", Surface::Asphalt}, {"Paving", Surface::Paving},
        {"Water", Surface::Water}, {"Wake", Surface::Wake}};
};

/// The shader family a surface is drawn with (MeshFeature bits above the quality's), and its
/// style within the family; Plain is family 0.
enum SurfaceFamily : uint32_t {
    kSurfacePlain = 0,
    kSurfaceFacade = 1,
    kSurfaceGround = 2,
    kSurfaceWater = 3
};
SurfaceFamily FamilyOf(Surface s);
/// The style number within the family (0 for the first of each).
int StyleOf(Surface s);

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    Vec3 size{1, 1, 1};    ///< scales the unit mesh (see MeshBuilder.h), before the object's scale
    int32_t segments = 0;  ///< slices of round shapes (0: the default, low-poly)
    float thickness = 0;   ///< torus tube radius relative to the ring (0: 0.15)
    Color color{0.8f, 0.8f, 0.8f, 1};
    Color emissive{0, 0, 0, 1};  ///< added light, unaffected by the sun and shadows
    float transparency = 0;      ///< 0 opaque .. 1 invisible
    bool castShadows = true;
    /// Beyond this distance along the view the mesh is not drawn (0: always). For small details
    /// (tree trunks, lamp heads, people) that fog and distance hide anyway.
    float drawDistance = 0;
    Surface surface = Surface::Plain;
    std::vector<float> heights;  ///< terrain samples, resolution x resolution, row by row along z
    int32_t resolution = 0;

    ~MeshRenderer() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetColor(Color c) { color = c; }
    /// "#rrggbb" or "#rrggbbaa"; a malformed text logs a warning and changes nothing.
    void SetColorHex(const std::string& hex);
    void SetEmissiveHex(const std::string& hex);
    void SetTransparency(float t) { transparency = t; }

    /// The shared shape this renderer draws (Terrain has none; see TerrainVersion).
    MeshShape Shape() const;
    /// Changes whenever the terrain heights were set through SetHeights.
    uint64_t TerrainVersion() const { return terrainVersion_; }
    void SetHeights(std::vector<float> samples, int sampleResolution);
    /// The mesh's scale in the object's space (size, adjusted per shape).
    Vec3 MeshScale() const;

private:
    friend class GlRenderer;
    uint64_t terrainVersion_ = 0;
    size_t cacheSlot_ = ~size_t(0);  ///< the renderer's cache entry for this mesh
};

/// The renderer sorts what it draws, so the live meshes need no order of their own.
template <>
inline constexpr bool kActiveListUnordered<MeshRenderer> = true;

/// Parses "#rrggbb" / "#rrggbbaa"; false when malformed.
bool ParseHexColor(const std::string& hex, Color* out);

}  // namespace sky
