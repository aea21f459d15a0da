/*
 * Describes a box shape by its size and registers that field along with the Collider base.
 */
#include "physics/BoxCollider.h"

#include "reflect/Reflect.h"

namespace sky {

ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.size = size;
    return d;
}

SKY_REGISTER(BoxCollider) {
    r.Still();
    r.Base<Collider>();
    r.Field("size", &BoxCollider::size);
}

}  // namespace sky
