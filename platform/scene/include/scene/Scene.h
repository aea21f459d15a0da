#pragma once
// A scene: an ordered list of root objects. Look-ups see only objects active in the
// hierarchy, in scene order (depth first, children in order).

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/Object.h"

namespace sky {

class Scene {
public:
    explicit Scene(std::string name = "", int index = -1) : name_(std::move(name)), index_(index) {}
    ~Scene();

    const std::string& Name() const { return name_; }
    int Index() const { return index_; }
    const std::vector<std::unique_ptr<Object>>& Roots() const { return roots_; }

    /// An active object by name, or by a '/'-separated path from a root.
    Object* Find(std::string_view nameOrPath) const;
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindComponent() const;
    template <class T>
    std::vector<T*> FindComponents() const;

    template <class F>
    void ForEachObject(F&& f, bool includeInactive = false) const {
        for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->ForEachInTree(f, includeInactive);
    }

private:
    friend class Engine;
    friend class Transform;
    friend class Object;
    /// A live component with its place in scene order (its object's sibling indices from the
    /// root down, then its place on the object).
    using Placed = std::pair<std::pair<std::vector<size_t>, size_t>, Component*>;
    /// The live components on objects active in the hierarchy that isT accepts, in scene order,
    /// found through the index of components by class instead of a walk over the scene; isT is
    /// asked once per class (answers kept in memo). False when so many qualify that a walk is
    /// cheaper.
    bool IndexedComponents(std::vector<signed char>& memo, bool (*isT)(const Component*),
                           std::vector<Placed>& out) const;
    template <class T>
    static bool IsA(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }
    std::string name_;
    int index_;
    std::vector<std::unique_ptr<Object>> roots_;
};

template <class T>
T* Scene::FindComponent() const {
    static std::vector<signed char> memo;  // per class of component: is it a T
    std::vector<Placed> found;
    if (IndexedComponents(memo, &IsA<T>, found))
        return found.empty() ? nullptr : found.front().second->GetObject().GetComponent<T>();
    for (const auto& root : roots_)
        if (T* t = root->GetComponentInChildren<T>(false)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindComponents() const {
    static std::vector<signed char> memo;  // per class of component: is it a T
    std::vector<T*> out;
    std::vector<Placed> found;
    if (IndexedComponents(memo, &IsA<T>, found)) {
        for (const Placed& p : found) out.push_back(dynamic_cast<T*>(p.second));
        return out;
    }
    for (const auto& root : roots_)
        for (T* t : root->GetComponentsInChildren<T>(false)) out.push_back(t);
    return out;
}

}  // namespace sky
