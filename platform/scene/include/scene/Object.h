#pragma once
// Scene objects: name, tag, active flag, transform with ordered children, components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "reflect/TypeInfo.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {

class Object;
class Scene;
class Engine;

/// Bumped by every change that may change what a look-up finds: objects added, removed,
/// re-parented, re-ordered, renamed, re-tagged or (de)activated, components added or removed.
/// A look-up result cached with the value it had stays right while the value is unchanged.
inline uint64_t& LayoutVersionCounter() {
    static uint64_t version = 1;
    return version;
}
inline uint64_t LayoutVersion() { return LayoutVersionCounter(); }
inline void BumpLayoutVersion() { ++LayoutVersionCounter(); }

/// Position, rotation and scale relative to the parent; world values are derived.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Object& GetObject() const { return owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    /// World scale, ignoring rotation-induced shear.
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(Vec3 p, Quat q);

    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }

    /// Turns about an axis, in degrees; the axis is in world space when world is true.
    void Rotate(Vec3 axis, float degrees, bool world = false);
    void Translate(Vec3 delta, bool world = true);
    /// Points the forward axis at a world position.
    void LookAt(Vec3 target, Vec3 up = kUp);

    Transform* Parent() const;
    /// Re-parents; keepWorld keeps the world pose, otherwise the local values are kept.
    void SetParent(Transform* parent, bool keepWorld = true);
    size_t ChildCount() const;
    Transform* Child(size_t index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Child by name, or by a path of names separated by '/'; searches inactive objects too.
    Transform* Find(std::string_view path) const;
    Transform* Root();
    bool IsChildOf(const Transform& ancestor) const;

    /// Changes on every change of this transform (not of its parents): it takes a new value
    /// from one counter shared by all transforms, so it only ever grows.
    uint64_t Version() const { return version_; }

private:
    friend class Object;
    friend class Engine;
    static constexpr uint64_t kNotCached = ~uint64_t(0);

    void Touch();
    /// The newest version along the parent chain: any change of this transform or one above
    /// it (values or parent) makes it newer than every value taken before.
    uint64_t ChainVersion() const;

    Object& owner_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    uint64_t version_ = 0;
    // World values computed once per chain version (the same arithmetic as computing anew).
    mutable uint64_t worldAt_ = kNotCached, inverseAt_ = kNotCached, rotationAt_ = kNotCached;
    mutable Mat4 world_{1}, inverse_{1};
    mutable Quat rotation_{1, 0, 0, 0};
};

class Object : public Tracked {
public:
    explicit Object(std::string name = "Object");
    ~Object() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) {
        if (name != name_) pristine_ = false;
        name_ = std::move(name);
        BumpLayoutVersion();
    }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) {
        if (tag != tag_) pristine_ = false;
        tag_ = std::move(tag);
        BumpLayoutVersion();
    }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Object* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& Children() const { return children_; }
    /// The scene the object lives in (null while it is being built by a loader).
    Scene* GetScene() const { return scene_; }
    bool MarkedForRemoval() const { return removalMarked_; }

    /// Adds a new T; a registered T gets its type, so its fields and methods are found by name.
    template <class T>
    T* AddComponent();
    /// Adds a component made elsewhere (the data reader uses this).
    Component* AddComponent(std::unique_ptr<Component> component, const TypeInfo* type, uint32_t callbacks);

    /// Appends a child to an object that is not in a scene yet (readers building a tree).
    Object* AddDetachedChild(std::unique_ptr<Object> child);
    /// Puts a tree that is not in a scene yet in the place of child `index` and hands back the
    /// child it replaces, untouched: no callbacks run on either (a reload in place rebuilding
    /// part of an object it keeps; the engine wires both up).
    std::unique_ptr<Object> ReplaceChild(size_t index, std::unique_ptr<Object> child);

    /// As the last load of its scene built it: its name, tag, active flag, transform, parent,
    /// children and components (and their enabled flags) have not changed since. Objects made
    /// after the load are never pristine.
    bool Pristine() const { return pristine_; }
    /// Scene data refers to it (a field or an event holds it), so code may change it through
    /// that reference: a reload in place builds it anew rather than keeping it.
    bool Referenced() const { return referenced_; }
    void MarkReferenced() { referenced_ = true; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// Calls f(T&) for each component GetComponents would list, without making the list.
    template <class T, class F>
    void ForEachComponent(F&& f) const;
    /// First component of the type on this object or its descendants (depth first).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    /// Component by registered type name.
    Component* GetComponentByTypeName(std::string_view typeName) const;

    /// Depth-first walk over this object and its descendants.
    template <class F>
    void ForEachInTree(F&& f, bool includeInactive = true);

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Component;

    void UpdateActiveInHierarchy(bool parentActive);
    void AttachComponentCallbacks(Component& c);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool removalMarked_ = false;
    bool pristine_ = false;
    bool referenced_ = false;
    Transform transform_{*this};
    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    /// GetComponent results by class (null ones too), forgotten whenever a component is added
    /// or removed.
    struct ComponentLookup {
        const void* key;
        void* found;
    };
    mutable std::vector<ComponentLookup> lookups_;
};

template <class T>
T* Object::AddComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    const TypeInfo& type = TypeOf<T>();
    AddComponent(std::move(owned), type.Registered() ? &type : nullptr, CallbacksOf<T>());
    return raw;
}

/// One address per class: the key of its remembered GetComponent result.
template <class T>
inline constexpr char kComponentLookupKey = 0;

template <class T>
T* Object::GetComponent() const {
    const void* key = &kComponentLookupKey<T>;
    for (const ComponentLookup& l : lookups_)
        if (l.key == key) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (const auto& c : components_)
        if (!c->removed_)
            if (auto* t = dynamic_cast<T*>(c.get())) {
                found = t;
                break;
            }
    lookups_.push_back({key, found});
    return found;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->removed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T, class F>
void Object::ForEachComponent(F&& f) const {
    for (const auto& c : components_)
        if (!c->removed_)
            if (auto* t = dynamic_cast<T*>(c.get())) f(*t);
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    // The remembered GetComponent answer passes over the many objects without one cheaply.
    const_cast<Object*>(this)->ForEachInTree(
        [&](Object& o) {
            if (!o.GetComponent<T>()) return;
            for (T* t : o.GetComponents<T>()) out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class F>
void Object::ForEachInTree(F&& f, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(f, includeInactive);
}

}  // namespace sky
