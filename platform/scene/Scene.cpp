#include "scene/Scene.h"

#include <algorithm>

#include "ComponentIndex.h"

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

bool Scene::IndexedComponents(std::vector<signed char>& memo, bool (*isT)(const Component*),
                              std::vector<Placed>& out) const {
    // Beyond this many candidates, placing each in scene order costs more than the walk.
    constexpr size_t kMaxCandidates = 64;
    const ComponentIndex& index = ComponentIndex::Get();
    if (memo.size() < index.buckets.size()) memo.resize(index.buckets.size(), -1);
    out.clear();
    size_t candidates = 0;
    std::vector<size_t> path;
    for (size_t b = 0; b < index.buckets.size(); ++b) {
        if (memo[b] == 0) continue;
        for (Component* c : index.buckets[b]) {
            Object* o = c->object_;
            if (c->removed_ || !o || o->scene_ != this || !o->activeInHierarchy_) continue;
            // Asked of a live component only: one being torn down may answer as its base.
            if (memo[b] < 0) memo[b] = isT(c) ? 1 : 0;
            if (memo[b] == 0) break;
            if (++candidates > kMaxCandidates) return false;
            // Its place in scene order: the index among its siblings at every level, from the
            // root down. An object that was taken out of the tree (removal under way) has none.
            path.clear();
            bool placed = true;
            for (const Object* at = o; at && placed; at = at->parent_) {
                const auto& list = at->parent_ ? at->parent_->children_ : roots_;
                auto it =
                    std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == at; });
                placed = it != list.end();
                path.push_back(size_t(it - list.begin()));
            }
            if (!placed) continue;
            std::reverse(path.begin(), path.end());
            const auto& own = o->components_;
            size_t slot =
                size_t(std::find_if(own.begin(), own.end(), [&](const auto& p) { return p.get() == c; }) -
                       own.begin());
            out.push_back({{path, slot}, c});
        }
    }
    // Depth first: an ancestor's path is a prefix of its descendants', so it sorts first; on
    // one object, components go in their order.
    std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.first < b.first; });
    return true;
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
