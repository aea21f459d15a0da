/*
 * Maps type names to TypeInfo objects in one process-wide registry; member lookups walk from a
 * type towards its bases, so a derived member hides a base one of the same name.
 */
#include "reflect/TypeInfo.h"

#include <algorithm>
#include <map>

namespace sky {
namespace {

std::map<std::string, TypeInfo*, std::less<>>& Registry() {
    // Built at first use, so registrations during static initialisation find the map constructed.
    static std::map<std::string, TypeInfo*, std::less<>> registry;
    return registry;
}

}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

namespace reflect {

const TypeInfo* FindType(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

// Keeps the address, not a copy; a second type of the same name replaces the first.
void AddType(TypeInfo& type) { Registry()[type.name] = &type; }

std::vector<const TypeInfo*> AllTypes() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, t] : Registry()) out.push_back(t);
    return out;
}

}  // namespace reflect
}  // namespace sky
