/*
 * Runs the calls that scenes bind to events, and holds the non-template helpers for reading field
 * values from JSON and writing them as text. ReadBinding checks a binding and finds its target
 * component when the data is read; EventList::Invoke later calls that component's method by name.
 * Malformed data throws DataError, whereas a target that is null at call time only logs a warning.
 */
#include "reflect/Reflect.h"

#include "core/Format.h"
#include "scene/Scene.h"

namespace sky {

void EventList::Invoke(const MethodArg& eventValue) const {
    // Copy first: a called method may change the list it was called from.
    auto bindings = bindings_;
    auto listeners = listeners_;
    for (const Binding& b : bindings) {
        // Looked up just before its call, so a target destroyed by an earlier binding in this run
        // is skipped and the rest still go ahead.
        Component* c = b.target.Get();
        if (!c) {
            LogWarning("event binding to \"" + b.method + "\" has no target; skipped");
            continue;
        }
        c->CallMethod(b.method, b.arg.Empty() ? eventValue : b.arg);
    }
    // Code-side listeners hear the event after all the data bindings, and get the event's own
    // value.
    for (const auto& f : listeners) f(eventValue);
}

namespace reflect {

std::string ObjectPath(const Object* o) {
    if (!o) return "null";
    std::string path;
    // Climbs from the object to its root, so each parent goes in front of the path built so far.
    for (const Object* at = o; at; at = at->Parent()) {
        const std::string part =
            at->Name() + "[" + std::to_string(const_cast<Object*>(at)->GetTransform().SiblingIndex()) + "]";
        path = path.empty() ? part : part + "/" + path;
    }
    return (o->GetScene() ? o->GetScene()->Name() : std::string("-")) + ":" + path;
}

std::string FloatText(float f) { return ShortestText(f); }

std::string ComponentText(const Component* c) {
    if (!c) return "null";
    return ObjectPath(&c->GetObject()) + ":" + (c->Type() ? c->Type()->name : std::string("?"));
}

std::string JsonTypeName(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number_integer()) return "an integer";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    return "an object";
}

void WrongType(const char* expected, const nlohmann::json& v) {
    throw DataError(std::string("expected ") + expected + ", found " + JsonTypeName(v));
}

float ReadNumber(const nlohmann::json& v) {
    if (!v.is_number()) WrongType("a number", v);
    return v.get<float>();
}

MethodArg ArgFromJson(const nlohmann::json& v) {
    // A null gives an empty argument, so Invoke passes the event's value just as if the key were
    // absent.
    if (v.is_null()) return {};
    if (v.is_boolean()) return MethodArg(v.get<bool>());
    // Must come before is_number, which is true for integers too: 3 becomes an int, 3.0 a float.
    if (v.is_number_integer()) return MethodArg(v.get<int>());
    if (v.is_number()) return MethodArg(v.get<float>());
    if (v.is_string()) return MethodArg(v.get<std::string>());
    throw DataError("a call argument must be a boolean, number or string");
}

void ReadBinding(Binding& out, const nlohmann::json& v, FieldReadContext& ctx) {
    if (!v.is_object()) WrongType("a binding object", v);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg")
            throw DataError("unknown binding key \"" + it.key() + "\"");
    if (!v.contains("target") || !v["target"].is_string())
        throw DataError("a binding needs a \"target\" reference");
    if (!v.contains("method") || !v["method"].is_string())
        throw DataError("a binding needs a \"method\" name");
    std::string component = v.value("component", "");
    out.method = v["method"].get<std::string>();
    if (v.contains("arg")) out.arg = ArgFromJson(v["arg"]);
    std::string method = out.method;
    // The callback may run after this function has returned, so it holds its own copies of the
    // names but refers to the binding itself, which must not move until then.
    ctx.ResolveObject(v["target"].get<std::string>(), [&out, component, method](Object* o) {
        Component* c = nullptr;
        if (!component.empty()) {
            c = o->GetComponentByTypeName(component);
            if (!c) throw DataError("object \"" + o->Name() + "\" has no component " + component);
        } else {
            // Without a named component, the first one that has the method.
            for (const auto& each : o->Components())
                if (each->Type() && each->Type()->FindMethod(method)) {
                    c = each.get();
                    break;
                }
            if (!c)
                throw DataError("object \"" + o->Name() + "\" has no component with a method \"" + method +
                                "\"");
        }
        // Needed for a component given by name, whose methods have not been looked at yet; a wrong
        // name fails here rather than when the event fires.
        if (!c->Type() || !c->Type()->FindMethod(method))
            throw DataError("component " + (c->Type() ? c->Type()->name : std::string("?")) +
                            " has no method \"" + method + "\"");
        out.target = c;
    });
}

}  // namespace reflect
}  // namespace sky
