/*
 * Sets the local position once, on the first frame; nothing here holds it afterwards.
 */
#include "helicopter/CameraAngles.h"

#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(CameraAngles) {}

void CameraAngles::OnFirstFrame() { GetTransform().SetLocalPosition(sky::Vec3(0, 1, -15)); }

}  // namespace skylift
