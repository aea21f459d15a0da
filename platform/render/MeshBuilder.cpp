/*
 * Builds triangle lists for unit shapes and height grids. The shape functions work out corner
 * points and a rough outward direction and hand both to a Builder, which corrects the winding,
 * computes one flat normal per triangle and grows the bounds. Corners may therefore be listed in
 * either turning direction. BuildMesh picks the shape and its slice count, while BuildTerrain
 * takes its heights from samples.
 */
#include "render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sky {
namespace {

constexpr float kPi = 3.14159265358979f;

class Builder {
public:
    /// Adds a triangle wound so that its normal points along `outward`.
    void Tri(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len < 1e-12f) return;  // degenerate (a pole's sliver): nothing to draw
        n /= len;
        // Just the sign of the dot product counts, so `outward` may have any length and need only
        // lie on the correct side of the triangle.
        if (glm::dot(n, outward) < 0) {
            std::swap(b, c);
            n = -n;
        }
        for (Vec3 p : {a, b, c}) {
            data_.vertices.insert(data_.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            // The first vertex seeds the bounds. Starting from the zero defaults would pull the
            // origin in: a terrain with heights from 5 to 8 would report a minimum y of 0.
            if (first_) data_.min = data_.max = p;
            first_ = false;
            data_.min = glm::min(data_.min, p);
            data_.max = glm::max(data_.max, p);
        }
    }
    // The corners must follow the outline in order, since the split runs from a to c. If the four
    // are not in one plane, each half gets its own normal.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
        Tri(a, b, c, outward);
        Tri(a, c, d, outward);
    }
    MeshData Take() { return std::move(data_); }

private:
    MeshData data_;
    bool first_ = true;
};

Vec3 Centroid(Vec3 a, Vec3 b, Vec3 c) { return (a + b + c) / 3.0f; }

Vec3 Ring(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

void Box(Builder& b) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n(0), u(0), v(0);
            n[axis] = s;
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            Vec3 c = n * h;
            b.Quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
}

void Cylinder(Builder& b, int slices) {
    for (int i = 0; i < slices; ++i) {
        float a0 = 2 * kPi * i / slices, a1 = 2 * kPi * (i + 1) / slices;
        Vec3 p0 = Ring(a0, 0.5f, -0.5f), p1 = Ring(a1, 0.5f, -0.5f);
        Vec3 q0 = Ring(a0, 0.5f, 0.5f), q1 = Ring(a1, 0.5f, 0.5f);
        Vec3 radial = Ring((a0 + a1) / 2, 1, 0);
        b.Quad(p0, p1, q1, q0, radial);
        b.Tri(Vec3(0, 0.5f, 0), q0, q1, kUp);
        b.Tri(Vec3(0, -0.5f, 0), p0, p1, -kUp);
    }
}

void Cone(Builder& b, int slices) {
    Vec3 tip(0, 0.5f, 0);
    for (int i = 0; i < slices; ++i) {
        float a0 = 2 * kPi * i / slices, a1 = 2 * kPi * (i + 1) / slices;
        Vec3 p0 = Ring(a0, 0.5f, -0.5f), p1 = Ring(a1, 0.5f, -0.5f);
        // A horizontal direction is enough, although the real normal also tilts upwards, because
        // Tri uses it just to pick a side.
        b.Tri(p0, p1, tip, Ring((a0 + a1) / 2, 1, 0));
        b.Tri(Vec3(0, -0.5f, 0), p0, p1, -kUp);
    }
}

/// A sphere of radius 0.5 whose upper half is lifted by `stretch` and lower half lowered by it
/// (a capsule for stretch > 0).
void StretchedSphere(Builder& b, int slices, float stretch) {
    // The default 14 slices give 7 rings, raised to 8 below; 3 slices give 1, raised to 2.
    int rings = std::max(2, slices / 2);
    if (rings % 2) ++rings;  // an even count puts a ring on the equator, where a capsule splits
    auto point = [&](int ring, int slice, bool upper) {
        float polar = kPi * ring / rings, azimuth = 2 * kPi * slice / slices;
        Vec3 p(std::sin(polar) * std::cos(azimuth) * 0.5f, std::cos(polar) * 0.5f,
               std::sin(polar) * std::sin(azimuth) * 0.5f);
        p.y += upper ? stretch : -stretch;
        return p;
    };
    // The nearest point on the line between the two half-sphere centres; from there a triangle's
    // centroid lies outwards. With no stretch it is the origin.
    auto centreFor = [&](Vec3 c) { return Vec3(0, std::clamp(c.y, -stretch, stretch), 0); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < slices; ++s) {
            // Both edges of a band move the same way. With 8 rings, bands 0 to 3 go up and 4 to 7
            // go down, so the equator ring is made twice, at +stretch and -stretch.
            bool upper = r * 2 < rings;
            Vec3 a = point(r, s, upper), bb = point(r, s + 1, upper), c = point(r + 1, s + 1, upper),
                 d = point(r + 1, s, upper);
            Vec3 m1 = Centroid(a, bb, c), m2 = Centroid(a, c, d);
            b.Tri(a, bb, c, m1 - centreFor(m1));
            b.Tri(a, c, d, m2 - centreFor(m2));
        }
    if (stretch > 0)  // the straight middle band joins the two halves
        for (int s = 0; s < slices; ++s) {
            float a0 = 2 * kPi * s / slices, a1 = 2 * kPi * (s + 1) / slices;
            b.Quad(Ring(a0, 0.5f, -stretch), Ring(a1, 0.5f, -stretch), Ring(a1, 0.5f, stretch),
                   Ring(a0, 0.5f, stretch), Ring((a0 + a1) / 2, 1, 0));
        }
}

void Torus(Builder& b, int slices, float tube) {
    int sides = std::max(3, slices / 2);
    auto point = [&](int i, int j) {
        float u = 2 * kPi * i / slices, v = 2 * kPi * j / sides;
        float r = 0.5f + tube * std::cos(v);
        return Vec3(std::cos(u) * r, tube * std::sin(v), std::sin(u) * r);
    };
    for (int i = 0; i < slices; ++i)
        for (int j = 0; j < sides; ++j) {
            Vec3 a = point(i, j), bb = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            for (auto [p, q, r] : {std::array<Vec3, 3>{a, bb, c}, std::array<Vec3, 3>{a, c, d}}) {
                Vec3 m = Centroid(p, q, r);
                // The nearest point on the circle in the middle of the tube. A centroid at (0.6,
                // 0.1, 0) gives (0.5, 0, 0), so outwards is (0.1, 0.1, 0).
                Vec3 onRing = glm::normalize(Vec3(m.x, 0, m.z)) * 0.5f;
                b.Tri(p, q, r, m - onRing);
            }
        }
}

void Plane(Builder& b) {
    b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, kUp);
}

}  // namespace

MeshData BuildMesh(const MeshShape& shape) {
    Builder b;
    // Counts of 2 or less become 0, which selects each shape's default below; 256 caps the mesh
    // size.
    int slices = shape.segments > 2 ? std::min(shape.segments, 256) : 0;
    switch (shape.kind) {
        case MeshKind::Box:
            Box(b);
            break;
        case MeshKind::Cylinder:
            Cylinder(b, slices ? slices : 16);
            break;
        case MeshKind::Cone:
            Cone(b, slices ? slices : 16);
            break;
        case MeshKind::Sphere:
            StretchedSphere(b, slices ? slices : 14, 0);
            break;
        case MeshKind::Capsule:
            // A total height of 2 gives a stretch of 0.5: each half reaches 0.5 + 0.5 from the
            // centre.
            StretchedSphere(b, slices ? slices : 14, std::max(0.0f, (std::max(shape.param, 1.0f) - 1) / 2));
            break;
        case MeshKind::Torus:
            Torus(b, slices ? slices : 20, std::clamp(shape.param > 0 ? shape.param : 0.15f, 0.01f, 0.5f));
            break;
        case MeshKind::Plane:
        case MeshKind::Terrain:
            Plane(b);
            break;
    }
    return b.Take();
}

MeshData BuildTerrain(const std::vector<float>& heights, int resolution) {
    // Too few samples give a flat plane. The check also keeps the division by resolution - 1 and
    // the sample index below valid.
    if (resolution < 2 || heights.size() < size_t(resolution) * size_t(resolution)) {
        Builder b;
        Plane(b);
        return b.Take();
    }
    Builder b;
    auto point = [&](int i, int j) {
        return Vec3(float(i) / (resolution - 1) - 0.5f, heights[size_t(j) * resolution + i],
                    float(j) / (resolution - 1) - 0.5f);
    };
    for (int j = 0; j + 1 < resolution; ++j)
        for (int i = 0; i + 1 < resolution; ++i)
            b.Quad(point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1), kUp);
    return b.Take();
}

}  // namespace sky
