#pragma once
// Registration of component types.
//
//   SKY_REGISTER(FuelManager) {
//       r.Field("fuelDecreaseRate", &FuelManager::fuelDecreaseRate);
//       r.Method("DecreaseFuelValue", &FuelManager::DecreaseFuelValue);
//   }
//
// Supported field types: bool, int32_t, float, std::string, Vec2, Vec3, Color, enums with
// EnumNames, Handle<Object>, TransformRef, Handle<C> for a component class C, EventList,
// plain records that declare ReadRecord (see below), and std::vector of any of these. Methods take no
// argument, or one bool, int, float or string; a method may also return a Routine, which is then started as a
// waiting routine.

#include <cctype>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Assert.h"
#include "core/Log.h"
#include "core/Math.h"
#include "data/DataError.h"
#include "loop/Routine.h"
#include "reflect/TypeInfo.h"
#include "scene/Object.h"

namespace sky {

/// Names of an enum's values for the data files: specialise with a list of {name, value}. Data
/// may give a value by name or by number; a number must be one of the listed values, or, for
/// an enum of flags (`static constexpr bool kFlags = true;` in the specialisation), a
/// combination of them.
template <class E>
struct EnumNames;

/// A reference to an object's transform (reads null once the object is gone).
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(Transform* t) : object_(t ? &t->GetObject() : nullptr) {}
    Transform* Get() const {
        Object* o = object_.Get();
        return o ? &o->GetTransform() : nullptr;
    }
    Transform* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    Handle<Object> ObjectHandle() const { return object_; }

private:
    Handle<Object> object_;
};

/// One call that a scene binds to an event: a component, a registered method, an optional
/// argument (without one, the event's own value is passed, e.g. a toggle's new state).
struct Binding {
    Handle<Component> target;
    std::string method;
    MethodArg arg;
};

/// A list of bindings, called in order.
class EventList {
public:
    void Add(Binding b) { bindings_.push_back(std::move(b)); }
    /// Adds a code-side listener (not from data).
    void AddListener(std::function<void(const MethodArg&)> f) { listeners_.push_back(std::move(f)); }
    void Invoke(const MethodArg& eventValue = {}) const;
    size_t Size() const { return bindings_.size() + listeners_.size(); }
    const std::vector<Binding>& Bindings() const { return bindings_; }
    void Clear() {
        bindings_.clear();
        listeners_.clear();
    }

private:
    std::vector<Binding> bindings_;
    std::vector<std::function<void(const MethodArg&)>> listeners_;
};

namespace reflect {

std::string JsonTypeName(const nlohmann::json& v);
[[noreturn]] void WrongType(const char* expected, const nlohmann::json& v);
float ReadNumber(const nlohmann::json& v);
MethodArg ArgFromJson(const nlohmann::json& v);
/// Reads a binding {"target": ref, "component": type, "method": name, "arg": value}.
void ReadBinding(Binding& out, const nlohmann::json& v, FieldReadContext& ctx);

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};

/// A plain record read from a JSON object declares, next to it (found by argument lookup):
///   void ReadRecord(lightBox& out, const nlohmann::json& v, sky::FieldReadContext& ctx);
/// and reads its members there with reflect::OnlyKeys and reflect::ReadMember.
template <class T>
concept Record = requires(T& out, const nlohmann::json& v, FieldReadContext& ctx) {
    ReadRecord(out, v, ctx);
};

template <class T>
const char* KindOf() {
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, Vec2>)
        return "vec2";
    else if constexpr (std::is_same_v<T, Vec3>)
        return "vec3";
    else if constexpr (std::is_same_v<T, Color>)
        return "color";
    else if constexpr (std::is_enum_v<T>)
        return "enum";
    else if constexpr (std::is_same_v<T, Handle<Object>>)
        return "object";
    else if constexpr (std::is_same_v<T, TransformRef>)
        return "transform";
    else if constexpr (IsHandle<T>::value)
        return "component";
    else if constexpr (std::is_same_v<T, EventList>)
        return "events";
    else if constexpr (IsVector<T>::value)
        return "list";
    else if constexpr (Record<T>)
        return "record";
    else
        return "?";
}

/// An enum value given by number: one of the named values (or of their flags), else a data error.
template <class E>
E EnumFromNumber(const nlohmann::json& v) {
    using U = std::underlying_type_t<E>;
    const bool inRange = v.is_number_unsigned()
                             ? v.get<uint64_t>() <= uint64_t(INT32_MAX)
                             : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    const int64_t n = inRange ? v.get<int64_t>() : 0;
    std::string names;
    int64_t allFlags = 0;
    for (const auto& [name, value] : EnumNames<E>::kValues) {
        if (inRange && int64_t(U(value)) == n) return value;
        allFlags |= int64_t(U(value));
        names += names.empty() ? name : std::string(", ") + name;
    }
    if constexpr (requires { EnumNames<E>::kFlags; }) {
        if (inRange && n >= 0 && (n & ~allFlags) == 0) return E(U(n));
        throw DataError("value " + v.dump() + " is not a combination of " + names);
    }
    throw DataError("value " + v.dump() + " is not one of " + names);
}

/// Reads one value; `out` may be captured by reference callbacks, so it must stay put.
template <class T>
void ReadValue(T& out, const nlohmann::json& v, FieldReadContext& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) WrongType("a boolean", v);
        out = v.get<bool>();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (!v.is_number_integer()) WrongType("an integer", v);
        auto i = v.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) throw DataError("integer out of range");
        out = int32_t(i);
    } else if constexpr (std::is_same_v<T, float>) {
        out = ReadNumber(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) WrongType("a string", v);
        out = v.get<std::string>();
    } else if constexpr (std::is_same_v<T, Vec2>) {
        if (!v.is_array() || v.size() != 2) WrongType("an array of 2 numbers", v);
        out = Vec2(ReadNumber(v[0]), ReadNumber(v[1]));
    } else if constexpr (std::is_same_v<T, Vec3>) {
        if (!v.is_array() || v.size() != 3) WrongType("an array of 3 numbers", v);
        out = Vec3(ReadNumber(v[0]), ReadNumber(v[1]), ReadNumber(v[2]));
    } else if constexpr (std::is_same_v<T, Color>) {
        if (v.is_string()) {
            // "#rrggbb" or "#rrggbbaa"
            std::string s = v.get<std::string>();
            bool digits = s.size() > 1;
            for (size_t i = 1; i < s.size(); ++i)
                digits = digits && std::isxdigit(static_cast<unsigned char>(s[i]));
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#' || !digits)
                throw DataError(
                    "expected a colour \"#rrggbb\" or \"#rrggbbaa\" in hexadecimal digits, found \"" + s +
                    "\"");
            auto hex = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
            out = Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        } else {
            if (!v.is_array() || (v.size() != 3 && v.size() != 4)) WrongType("a colour", v);
            out = Color{ReadNumber(v[0]), ReadNumber(v[1]), ReadNumber(v[2]),
                        v.size() == 4 ? ReadNumber(v[3]) : 1.0f};
        }
    } else if constexpr (std::is_enum_v<T>) {
        if (v.is_string()) {
            for (const auto& [name, value] : EnumNames<T>::kValues)
                if (v.get<std::string>() == name) {
                    out = value;
                    return;
                }
            throw DataError("unknown value \"" + v.get<std::string>() + "\"");
        }
        if (!v.is_number_integer()) WrongType("an enum name", v);
        out = EnumFromNumber<T>(v);
    } else if constexpr (std::is_same_v<T, Handle<Object>>) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        if (!v.is_string()) WrongType("an object reference", v);
        ctx.ResolveObject(v.get<std::string>(), [&out](Object* o) { out = o; });
    } else if constexpr (std::is_same_v<T, TransformRef>) {
        if (v.is_null()) {
            out = {};
            return;
        }
        if (!v.is_string()) WrongType("an object reference", v);
        ctx.ResolveObject(v.get<std::string>(), [&out](Object* o) { out = &o->GetTransform(); });
    } else if constexpr (IsHandle<T>::value) {
        using C = typename IsHandle<T>::Target;
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        if (!v.is_string()) WrongType("an object reference", v);
        ctx.ResolveObject(v.get<std::string>(), [&out](Object* o) {
            C* c = o->GetComponent<C>();
            if (!c) throw DataError("object \"" + o->Name() + "\" has no component of the referenced type");
            out = c;
        });
    } else if constexpr (std::is_same_v<T, EventList>) {
        if (!v.is_array()) WrongType("an array of bindings", v);
        out.Clear();
        for (size_t i = 0; i < v.size(); ++i) out.Add(Binding{});
        // Fill in place so that reference callbacks can point at each stored binding.
        auto& bindings = const_cast<std::vector<Binding>&>(out.Bindings());
        for (size_t i = 0; i < v.size(); ++i) ReadBinding(bindings[i], v[i], ctx);
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) WrongType("an array", v);
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) ReadValue(out[i], v[i], ctx);
    } else if constexpr (Record<T>) {
        if (!v.is_object()) WrongType("an object", v);
        ReadRecord(out, v, ctx);
    } else {
        static_assert(sizeof(T) == 0, "unsupported field type");
    }
}

/// Where an object stands: its scene's name, then each object's name and place among its
/// siblings from the root down ("Game:Hud[19]/Panel[2]"); "null" for none.
std::string ObjectPath(const Object* o);
/// A float written out so that it reads back to the same bits.
std::string FloatText(float f);
/// A component as the object path and the type ("...:Button").
std::string ComponentText(const Component* c);

/// One value written out exactly (see FieldInfo::value).
template <class T>
std::string ValueText(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return std::to_string(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatText(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return nlohmann::json(v).dump();
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return "(" + FloatText(v.x) + " " + FloatText(v.y) + ")";
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return "(" + FloatText(v.x) + " " + FloatText(v.y) + " " + FloatText(v.z) + ")";
    } else if constexpr (std::is_same_v<T, Color>) {
        return "(" + FloatText(v.r) + " " + FloatText(v.g) + " " + FloatText(v.b) + " " + FloatText(v.a) +
               ")";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(int64_t(std::underlying_type_t<T>(v)));
    } else if constexpr (std::is_same_v<T, Handle<Object>>) {
        return ObjectPath(v.Get());
    } else if constexpr (std::is_same_v<T, TransformRef>) {
        return ObjectPath(v.Get() ? &v.Get()->GetObject() : nullptr);
    } else if constexpr (IsHandle<T>::value) {
        return ComponentText(v.Get());
    } else if constexpr (std::is_same_v<T, EventList>) {
        std::string out = "[";
        for (const Binding& b : v.Bindings()) {
            out += ComponentText(b.target.Get()) + "." + b.method;
            if (const auto* f = std::get_if<float>(&b.arg.value))
                out += "(" + FloatText(*f) + ")";
            else if (const auto* i = std::get_if<int>(&b.arg.value))
                out += "(" + std::to_string(*i) + ")";
            else if (const auto* t = std::get_if<bool>(&b.arg.value))
                out += *t ? "(true)" : "(false)";
            else if (const auto* str = std::get_if<std::string>(&b.arg.value))
                out += "(" + nlohmann::json(*str).dump() + ")";
            out += " ";
        }
        return out + "] +" + std::to_string(v.Size() - v.Bindings().size());
    } else if constexpr (IsVector<T>::value) {
        std::string out = "[";
        for (const auto& each : v) out += ValueText(each) + " ";
        return out + "]";
    } else {
        return "(record)";
    }
}

/// A record's keys must all be known ones (a misspelt member is an error, as for fields).
inline void OnlyKeys(const nlohmann::json& record, std::initializer_list<const char*> keys) {
    for (auto it = record.begin(); it != record.end(); ++it) {
        bool known = it.key() == "comment";
        for (const char* k : keys) known |= it.key() == k;
        if (!known) throw DataError("unknown member \"" + it.key() + "\"");
    }
}

/// Reads one member of a record: a key the object lacks leaves it as it is.
template <class T>
void ReadMember(T& out, const nlohmann::json& record, const char* key, FieldReadContext& ctx) {
    auto it = record.find(key);
    if (it == record.end()) return;
    try {
        ReadValue(out, *it, ctx);
    } catch (const DataError& e) {
        throw DataError(std::string("\"") + key + "\": " + e.Reason());
    }
}

}  // namespace reflect

namespace reflect {

template <class R>
void CallResult(Component& c, R&& result) {
    if constexpr (std::is_same_v<std::decay_t<R>, Routine>) c.StartRoutine(std::move(result));
}

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else
        static_assert(sizeof(A) == 0, "methods take bool, int, float or std::string");
}

/// Converts a call argument to the parameter type; false when it cannot.
template <class D>
bool ConvertArg(const MethodArg& a, D& out) {
    const auto& v = a.value;
    if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) {
            out = *s;
            return true;
        }
        return false;
    } else {
        if (auto* b = std::get_if<bool>(&v))
            out = D(*b);
        else if (auto* i = std::get_if<int>(&v))
            out = D(*i);
        else if (auto* f = std::get_if<float>(&v)) {
            // A number that does not fit the parameter is a wrong argument, not a wrapped one.
            if constexpr (std::is_same_v<D, int>) {
                if (!(*f >= -2147483648.0f && *f < 2147483648.0f)) return false;
            }
            out = D(*f);
        } else
            return false;
        return true;
    }
}

template <class C, class X, class R>
MethodInfo MakeMethod(const std::string& name, R (X::*fn)()) {
    static_assert(std::is_base_of_v<X, C>);
    MethodInfo m;
    m.name = name;
    m.arg = ArgKind::None;
    m.call = [fn](Component& c, const MethodArg&) {
        if constexpr (std::is_void_v<R>)
            (static_cast<C&>(c).*fn)();
        else
            CallResult(c, (static_cast<C&>(c).*fn)());
    };
    return m;
}

template <class C, class X, class R, class A>
MethodInfo MakeMethod(const std::string& name, R (X::*fn)(A)) {
    static_assert(std::is_base_of_v<X, C>);
    using D = std::decay_t<A>;
    MethodInfo m;
    m.name = name;
    m.arg = ArgKindOf<A>();
    m.call = [fn, name](Component& c, const MethodArg& a) {
        D value{};
        if (!ConvertArg(a, value)) {
            LogError("method \"" + name + "\" got an argument of the wrong type; the call was dropped");
            return;
        }
        if constexpr (std::is_void_v<R>)
            (static_cast<C&>(c).*fn)(value);
        else
            CallResult(c, (static_cast<C&>(c).*fn)(value));
    };
    return m;
}

}  // namespace reflect

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class T>
    TypeBuilder& Field(const std::string& name, T C::*member) {
        FieldInfo f;
        f.name = name;
        f.kind = reflect::KindOf<T>();
        f.read = [member](Component& c, const nlohmann::json& v, FieldReadContext& ctx) {
            reflect::ReadValue(static_cast<C&>(c).*member, v, ctx);
        };
        f.value = [member](const Component& c) {
            return reflect::ValueText(static_cast<const C&>(c).*member);
        };
        if constexpr (std::is_same_v<T, std::string>)
            f.texts = [member](const Component& c) {
                return std::vector<std::string>{static_cast<const C&>(c).*member};
            };
        else if constexpr (std::is_same_v<T, std::vector<std::string>>)
            f.texts = [member](const Component& c) { return static_cast<const C&>(c).*member; };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// Marks the field just registered as naming content of a kind ("clip", "sprite",
    /// "template", "text", "sky"), so that content checks can tell a name that resolves to nothing.
    TypeBuilder& Names(const char* kind) {
        if (!info_.fields.empty()) info_.fields.back().names = kind;
        return *this;
    }

    template <class F>
    TypeBuilder& Method(const std::string& name, F fn) {
        info_.methods.push_back(reflect::MakeMethod<C>(name, fn));
        return *this;
    }

    /// Marks the type still (see TypeInfo::still).
    TypeBuilder& Still() {
        SKY_ASSERT(info_.callbacks == 0);
        info_.still = true;
        return *this;
    }

    /// Fields and methods of a registered base class are found through this type too.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, C>);
        info_.base = &TypeOf<B>();
        return *this;
    }

private:
    TypeInfo& info_;
};

/// Fills TypeOf<T>() and adds it to the registry (run from a static initialiser).
template <class T>
bool RegisterType(const char* name, void (*fill)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeOf<T>();
    info.name = name;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.callbacks = CallbacksOf<T>();
    TypeBuilder<T> builder(info);
    fill(builder);
    reflect::AddType(info);
    return true;
}

}  // namespace sky

#define SKY_REGISTER(Class)                                        \
    static void SkyRegister_##Class(::sky::TypeBuilder<Class>& r); \
    [[maybe_unused]] static const bool skyRegistered_##Class =     \
        ::sky::RegisterType<Class>(#Class, &SkyRegister_##Class);  \
    static void SkyRegister_##Class([[maybe_unused]] ::sky::TypeBuilder<Class>& r)
