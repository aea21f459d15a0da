#pragma once
// Small helpers shared by the game-flow and HUD components.

#include <string>

#include "scene/Handle.h"
#include "scene/Object.h"
#include "store/SettingsStore.h"

namespace skylift {

/// Shows or hides a scene object; an unassigned reference is left alone.
inline void SetShown(const sky::Handle<sky::Object>& object, bool shown) {
    if (sky::Object* o = object.Get()) o->SetActive(shown);
}

/// Shown in the hierarchy (an unassigned reference counts as hidden).
inline bool IsShown(const sky::Handle<sky::Object>& object) {
    sky::Object* o = object.Get();
    return o && o->ActiveInHierarchy();
}

inline sky::SettingsStore& Store() { return sky::SettingsStore::Get(); }

}  // namespace skylift
