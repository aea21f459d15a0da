/*
 * Holds the shape, colours and surface of one drawn object and derives from them what can be
 * shared between objects. Enabled instances stand in an ActiveList. Shape yields the part of the
 * settings that decides the geometry and MeshScale the stretch applied to it, so the two must be
 * used together.
 */
#include "render/MeshRenderer.h"

#include <cstdlib>

#include "core/Log.h"
#include "reflect/Reflect.h"
#include "render/ActiveList.h"

namespace sky {

// Takes #RRGGBB or #RRGGBBAA; without the last pair alpha is 1. "#FF8000" gives 1, 0.502, 0 and 1.
// On failure out is left as it was, so the setters below keep the previous colour.
bool ParseHexColor(const std::string& hex, Color* out) {
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        std::string part = hex.substr(i + 1, 2);
        char* end = nullptr;
        long v = std::strtol(part.c_str(), &end, 16);
        // strtol stops at the first character that is no hex digit, so "1G" ends after one
        // character and is refused.
        if (end != part.c_str() + 2) return false;
        c[i / 2] = float(v) / 255.0f;
    }
    *out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Relies on the order of Surface: the values of a family are adjacent, and Hangar and Paving close
// the facades and the ground.
SurfaceFamily FamilyOf(Surface s) {
    if (s == Surface::Plain) return kSurfacePlain;
    if (s <= Surface::Hangar) return kSurfaceFacade;
    if (s <= Surface::Paving) return kSurfaceGround;
    return kSurfaceWater;
}

int StyleOf(Surface s) {
    // Indexed by the family's number, with the first surface of each family, so Glass, Grass and
    // Water all have style 0.
    static constexpr Surface kFirst[] = {Surface::Plain, Surface::Glass, Surface::Grass, Surface::Water};
    return int(s) - int(kFirst[FamilyOf(s)]);
}

MeshRenderer::~MeshRenderer() { ActiveList<MeshRenderer>::Remove(this); }

void MeshRenderer::OnEnable() { ActiveList<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { ActiveList<MeshRenderer>::Remove(this); }

void MeshRenderer::SetColorHex(const std::string& hex) {
    if (!ParseHexColor(hex, &color)) LogWarning("not a colour: \"" + hex + "\"");
}

void MeshRenderer::SetEmissiveHex(const std::string& hex) {
    if (!ParseHexColor(hex, &emissive)) LogWarning("not a colour: \"" + hex + "\"");
}

MeshShape MeshRenderer::Shape() const {
    MeshShape s;
    s.kind = mesh;
    // Boxes and planes ignore the segment count, so differing values do not split them into
    // separate meshes.
    s.segments = mesh == MeshKind::Box || mesh == MeshKind::Plane ? 0 : segments;
    if (mesh == MeshKind::Capsule) {
        // The capsule keeps round ends, so its height-to-width ratio is part of the shape;
        // quantised so that similar capsules still share a mesh.
        float ratio = size.x > 0 ? size.y / size.x : 1;
        // Steps of 0.05, and at least 1: a ratio of 2.43 becomes 49 / 20 = 2.45.
        s.param = std::round(std::max(ratio, 1.0f) * 20) / 20;
    } else if (mesh == MeshKind::Torus) {
        s.param = thickness > 0 ? thickness : 0.15f;
    }
    return s;
}

Vec3 MeshRenderer::MeshScale() const {
    // The height is already in the shape's ratio, so y is scaled by the width; size.y here would
    // apply it twice.
    if (mesh == MeshKind::Capsule) return {size.x, size.x, size.z};
    return size;
}

void MeshRenderer::SetHeights(std::vector<float> samples, int sampleResolution) {
    heights = std::move(samples);
    resolution = sampleResolution;
    // Grows with each call, so a reader can compare numbers instead of samples.
    ++terrainVersion_;
}

SKY_REGISTER(MeshRenderer) {
    r.Still();
    r.Field("mesh", &MeshRenderer::mesh);
    r.Field("size", &MeshRenderer::size);
    r.Field("segments", &MeshRenderer::segments);
    r.Field("thickness", &MeshRenderer::thickness);
    r.Field("color", &MeshRenderer::color);
    r.Field("emissive", &MeshRenderer::emissive);
    r.Field("transparency", &MeshRenderer::transparency);
    r.Field("castShadows", &MeshRenderer::castShadows);
    r.Field("drawDistance", &MeshRenderer::drawDistance);
    r.Field("surface", &MeshRenderer::surface);
    r.Field("heights", &MeshRenderer::heights);
    r.Field("resolution", &MeshRenderer::resolution);
    r.Method("SetColorHex", &MeshRenderer::SetColorHex);
    r.Method("SetEmissiveHex", &MeshRenderer::SetEmissiveHex);
    r.Method("SetTransparency", &MeshRenderer::SetTransparency);
}

}  // namespace sky
