/*
 * Hands the physics world a sphere of the local, unscaled radius, and registers the radius and its
 * setter by name.
 */
#include "physics/SphereCollider.h"

#include "reflect/Reflect.h"

namespace sky {

ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.radius = radius;
    return d;
}

SKY_REGISTER(SphereCollider) {
    r.Still();
    r.Base<Collider>();
    r.Field("radius", &SphereCollider::radius);
    r.Method("SetRadius", &SphereCollider::SetRadius);
}

}  // namespace sky
