#pragma once

#include "physics/Collider.h"

namespace sky {

/// A static height field. It spans x in [0, size.x] and z in [0, size.z] from the object's
/// origin; heights are in local units (times size.y); rows run along z, columns along x.
class TerrainCollider : public Collider {
public:
    int32_t columns = 2;
    int32_t rows = 2;
    Vec3 size{100, 1, 100};
    /// rows x columns heights, row-major.
    std::vector<float> heights;
    void SetHeights(int32_t newColumns, int32_t newRows, std::vector<float> newHeights);
    void MarkChanged() { ++version_; }
    ShapeDesc Describe() const override;

private:
    uint64_t version_ = 0;
};

}  // namespace sky
