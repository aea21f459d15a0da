#include "helicopter/StoreHelicopter.h"

#include "flow/FlowUtil.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(StoreHelicopter) {
    r.Field("isBought", &StoreHelicopter::isBought);
    r.Field("myAcceleration", &StoreHelicopter::myAcceleration);
    r.Field("mySpeed", &StoreHelicopter::mySpeed);
    r.Field("myHandling", &StoreHelicopter::myHandling);
    r.Field("priceCoins", &StoreHelicopter::priceCoins);
}

void StoreHelicopter::OnCreate() { myName = GetObject().Name(); }

void StoreHelicopter::OnEnable() {
    // A purchase is recorded as a key named after the helicopter; only its presence counts.
    if (Store().HasKey(myName)) isBought = true;
}

}  // namespace skylift
