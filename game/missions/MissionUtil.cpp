/*
 * Spawns a template and at once schedules its removal, so callers have nothing to keep; an empty
 * name creates nothing.
 */
#include "missions/MissionUtil.h"

#include "loop/Engine.h"

namespace skylift {

void SpawnEffect(const std::string& templateName, sky::Vec3 position, sky::Quat rotation, float lifeSeconds) {
    if (templateName.empty()) return;
    sky::Engine& engine = sky::Engine::Get();
    if (sky::Object* effect = engine.Instantiate(templateName, position, rotation))
        engine.Destroy(effect, lifeSeconds);
}

}  // namespace skylift
