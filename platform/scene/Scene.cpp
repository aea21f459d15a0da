#include "scene/Scene.h"

namespace sky {

Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

Object* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (const auto& root : roots_) {
            if (root->Name() != rootName || !root->ActiveInHierarchy()) continue;
            Transform* t = root->GetTransform().Find(rest);
            if (t && t->GetObject().ActiveInHierarchy()) return &t->GetObject();
        }
        return nullptr;
    }
    Object* found = nullptr;
    for (const auto& root : roots_) {
        root->ForEachInTree(
            [&](Object& o) {
                if (!found && o.Name() == nameOrPath) found = &o;
            },
            false);
        if (found) break;
    }
    return found;
}

Object* Scene::FindWithTag(std::string_view tag) const {
    Object* found = nullptr;
    ForEachObject([&](Object& o) {
        if (!found && o.Tag() == tag) found = &o;
    });
    return found;
}

std::vector<Object*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    ForEachObject([&](Object& o) {
        if (o.Tag() == tag) out.push_back(&o);
    });
    return out;
}

}  // namespace sky
