#pragma once
// Registered component types: their scene-set fields and their methods callable by name.
// Each component class has one registration block next to it (see Reflect.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sky {

class Component;
class Object;

/// The argument of a call by name: none, bool, int, float or string.
struct MethodArg {
    std::variant<std::monostate, bool, int, float, std::string> value;
    MethodArg() = default;
    MethodArg(bool b) : value(b) {}
    MethodArg(int i) : value(i) {}
    MethodArg(float f) : value(f) {}
    MethodArg(const char* s) : value(std::string(s)) {}
    MethodArg(std::string s) : value(std::move(s)) {}
    bool Empty() const { return std::holds_alternative<std::monostate>(value); }
};

enum class ArgKind { None, Bool, Int, Float, String };

/// What the data reader offers a field while it fills it: references resolve after the
/// whole file is built, so a field hands over a callback.
class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;
    /// Resolves an object reference text ("#id" or "/Root/Path") once the file is built.
    virtual void ResolveObject(const std::string& reference, std::function<void(Object*)> assign) = 0;
};

struct FieldInfo {
    std::string name;
    std::string kind;  ///< "bool", "int", "float", "string", "vec2", "vec3", "color", "enum", "object",
                       ///< "component", "list", "events"
    /// Fills the field from JSON; throws DataError with a reason on a wrong value.
    std::function<void(Component&, const nlohmann::json&, FieldReadContext&)> read;
    /// What a text field names, when it names content ("clip", "sprite", "template", "text",
    /// "sky"); empty otherwise. Content checks resolve every such name.
    std::string names;
    /// The field's current text(s), for text and text-list fields (empty function otherwise).
    std::function<std::vector<std::string>(const Component&)> texts;
    /// The field's current value written out exactly (floats to the last bit, references as the
    /// path of what they point at), for comparing one state with another.
    std::function<std::string(const Component&)> value;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const MethodArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    uint32_t callbacks = 0;
    /// Still: its whole state is its scene-set fields, which nothing changes while it runs, and
    /// it has no per-frame callbacks (meshes, static colliders). A reload of the scene in place
    /// keeps an object that holds only still components (see Engine::LoadScene).
    bool still = false;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    bool Registered() const { return !name.empty(); }
    /// Looks in this type, then its registered bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
};

/// The one TypeInfo of a class (empty until the class registers).
template <class T>
TypeInfo& TypeOf() {
    static TypeInfo info;
    return info;
}

namespace reflect {
/// Type by registered name; null when unknown.
const TypeInfo* FindType(std::string_view name);
void AddType(TypeInfo& type);
std::vector<const TypeInfo*> AllTypes();
}  // namespace reflect

}  // namespace sky
