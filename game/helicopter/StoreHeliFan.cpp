/*
 * Turns its object a little each frame, scaled by the frame time so that the rate holds at any
 * frame rate.
 */
#include "helicopter/StoreHeliFan.h"

#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(StoreHeliFan) {
    r.Field("rotY", &StoreHeliFan::rotY);
    r.Field("speed", &StoreHeliFan::speed);
}

void StoreHeliFan::OnFrame() {
    GetTransform().Rotate(rotY ? sky::kUp : sky::kForward, speed * sky::DeltaTime());
}

}  // namespace skylift
