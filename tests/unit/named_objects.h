#pragma once
// Finding a fixture scene's objects by name, whether active or not: the look-up the scene
// fixtures share.

#include <string>

#include "loop/Engine.h"
#include "scene/Object.h"

namespace sky::test {

/// The first object of the active scene with that name, active or not (null when none).
inline Object* AnyNamed(Engine& engine, const std::string& name) {
    Object* found = nullptr;
    engine.ActiveScene().ForEachObject(
        [&](Object& o) {
            if (!found && o.Name() == name) found = &o;
        },
        true);
    return found;
}

/// Whether that object exists and is active with all its parents.
inline bool ShownNamed(Engine& engine, const std::string& name) {
    Object* o = AnyNamed(engine, name);
    return o && o->ActiveInHierarchy();
}

}  // namespace sky::test
