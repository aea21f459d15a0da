/*
 * Describes a capsule by its radius, height and axis, the axis being the direction field, and
 * registers all three along with the Collider base.
 */
#include "physics/CapsuleCollider.h"

#include "reflect/Reflect.h"

namespace sky {

ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

SKY_REGISTER(CapsuleCollider) {
    r.Still();
    r.Base<Collider>();
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
    r.Field("direction", &CapsuleCollider::direction);
}

}  // namespace sky
