/*
 * Describes the terrain to the physics world as a height field that points at the stored samples
 * instead of copying them.
 */
#include "physics/TerrainCollider.h"

#include "reflect/Reflect.h"

namespace sky {

void TerrainCollider::SetHeights(int32_t newColumns, int32_t newRows, std::vector<float> newHeights) {
    columns = newColumns;
    rows = newRows;
    heights = std::move(newHeights);
    ++version_;
}

ShapeDesc TerrainCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::HeightField;
    d.size = size;
    d.heights = &heights;
    d.columns = columns;
    d.rows = rows;
    // ShapeDesc equality compares the heights pointer, not the samples, so a change inside the
    // same vector shows only through this number.
    d.dataVersion = version_ + heights.size();
    return d;
}

SKY_REGISTER(TerrainCollider) {
    r.Still();
    r.Base<Collider>();
    r.Field("columns", &TerrainCollider::columns);
    r.Field("rows", &TerrainCollider::rows);
    r.Field("size", &TerrainCollider::size);
    r.Field("heights", &TerrainCollider::heights);
}

}  // namespace sky
