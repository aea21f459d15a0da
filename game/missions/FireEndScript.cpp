/*
 * Registers the flame list and the health, which DetectFire reads and changes.
 */
#include "missions/FireEndScript.h"

#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(FireEndScript) {
    r.Field("FirePrticles", &FireEndScript::FirePrticles);
    r.Field("FireHealth", &FireEndScript::FireHealth);
}

}  // namespace skylift
