#pragma once
// A running engine's state written out line by line, to compare one state with another: every
// object of the scene and of the objects kept across loads (name, tag, active flags, local
// transform to the last bit), every component (type, enabled, live, each registered field's
// value, a body's velocities), the calls and routines waiting, the time scale, the sky and the
// physics world's size. Two runs that should end in the same state give the same lines.

#include <algorithm>
#include <string>
#include <vector>

#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"
#include "render/RenderSettings.h"

namespace sky::test {

inline std::string QuatText(Quat q) {
    using reflect::FloatText;
    return "(" + FloatText(q.w) + " " + FloatText(q.x) + " " + FloatText(q.y) + " " + FloatText(q.z) + ")";
}

inline void DescribeTree(const Object& o, std::vector<std::string>& out) {
    const Transform& t = o.GetTransform();
    out.push_back(reflect::ObjectPath(&o) + " tag=" + o.Tag() + " active=" + (o.ActiveSelf() ? "1" : "0") +
                  (o.ActiveInHierarchy() ? "1" : "0") + " at=" + reflect::ValueText(t.LocalPosition()) +
                  " turn=" + QuatText(t.LocalRotation()) + " scale=" + reflect::ValueText(t.LocalScale()));
    for (const auto& c : o.Components()) {
        std::string line = "  " + (c->Type() ? c->Type()->name : std::string("(unregistered)")) +
                           " enabled=" + (c->Enabled() ? "1" : "0") +
                           " live=" + (c->ActiveAndEnabled() ? "1" : "0");
        for (const TypeInfo* type = c->Type(); type; type = type->base)
            for (const FieldInfo& f : type->fields)
                if (f.value) line += " " + f.name + "=" + f.value(*c);
        if (const auto* body = dynamic_cast<const Rigidbody*>(c.get()))
            line += " velocity=" + reflect::ValueText(body->velocity()) +
                    " spin=" + reflect::ValueText(body->angularVelocity());
        out.push_back(line);
    }
    for (const auto& child : o.Children()) DescribeTree(*child, out);
}

inline std::vector<std::string> StateLines(Engine& engine) {
    std::vector<std::string> out;
    out.push_back("scene " + engine.ActiveScene().Name() + " time scale " +
                  reflect::FloatText(engine.TimeScale()) + " sky " + CurrentSky().name + " fog " +
                  reflect::FloatText(CurrentSky().fogStart) + "-" + reflect::FloatText(CurrentSky().fogEnd));
    for (const auto& root : engine.ActiveScene().Roots()) DescribeTree(*root, out);
    for (const auto& root : engine.KeptRoots()) DescribeTree(*root, out);
    for (const Engine::Pending& p : engine.PendingCalls())
        out.push_back("waiting " +
                      (p.target ? reflect::ComponentText(p.target) : reflect::ObjectPath(p.object)) + " " +
                      p.method + " at " + std::to_string(p.due));
    if (const PhysicsWorld* world = PhysicsWorld::Current())
        out.push_back("physics objects " + std::to_string(world->CollisionObjectCount()));
    return out;
}

/// "" when the states are the same; otherwise the first line that differs in each.
inline std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return "line " + std::to_string(i) + ":\n  " + a[i] + "\n  " + b[i];
    if (a.size() != b.size())
        return "one has " + std::to_string(a.size()) + " lines, the other " + std::to_string(b.size()) +
               ": " + (a.size() > n ? a[n] : b[n]);
    return "";
}

}  // namespace sky::test
