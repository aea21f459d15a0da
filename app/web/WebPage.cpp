// What the page's script (pre.js) and its checks (tests/web, bench/web_bench.js) call in the
// running game. Read-only but for the flush.
#include <emscripten.h>

#include <string>

#include "loop/Engine.h"
#include "scene/Object.h"
#include "store/SettingsStore.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"

extern "C" {

/// Saves what changed (the page is being hidden or closed); the store then copies the data
/// folder into IndexedDB.
EMSCRIPTEN_KEEPALIVE void sky_web_flush() { sky::SettingsStore::Get().Flush(); }

/// A saved number as the game holds it (the checks read the coins after a reload).
EMSCRIPTEN_KEEPALIVE int sky_web_setting_int(const char* key) {
    return key ? sky::SettingsStore::Get().GetInt(key) : 0;
}

/// The name of the scene in play ("" before the first).
EMSCRIPTEN_KEEPALIVE const char* sky_web_scene() {
    static std::string name;
    name = sky::Engine::Exists() ? sky::Engine::Get().ActiveScene().Name() : "";
    return name.c_str();
}

/// The centre of an active object's rectangle on the page, in CSS pixels, into xy[0..1];
/// false when there is no such object (the checks tap the main menu's PLAY there).
EMSCRIPTEN_KEEPALIVE int sky_web_widget_centre(const char* name, float* xy) {
    sky::UiSystem* ui = sky::UiSystem::Find();
    if (!name || !xy || !ui || !sky::Engine::Exists()) return 0;
    sky::Object* object = sky::Engine::Get().Find(name);
    if (!object) return 0;
    const sky::Vec2 centre =
        ui->Scaling().ToWindow(sky::RectTransform::RectOf(*object, ui->Scaling()).Center());
    xy[0] = centre.x;
    xy[1] = centre.y;
    return 1;
}

/// An active object's position in the world into xyz[0..2]; false when there is none (the
/// checks see the helicopter climb and move under two fingers).
EMSCRIPTEN_KEEPALIVE int sky_web_object_position(const char* name, float* xyz) {
    if (!name || !xyz || !sky::Engine::Exists()) return 0;
    sky::Object* object = sky::Engine::Get().Find(name);
    if (!object) return 0;
    const sky::Vec3 p = object->GetTransform().Position();
    xyz[0] = p.x;
    xyz[1] = p.y;
    xyz[2] = p.z;
    return 1;
}
}
