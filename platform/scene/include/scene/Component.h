#pragma once
// Components and their life cycle. Every component has an enabled flag and the callbacks of
// the engine's life cycle; a component that overrides none of them costs nothing per frame.

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/Handle.h"
#include "scene/Notices.h"

namespace sky {

class Object;
class Transform;
struct TypeInfo;
class Routine;
struct MethodArg;

/// Which per-frame callbacks a component type overrides (found at compile time).
enum CallbackMask : uint32_t {
    kCallsFrame = 1,
    kCallsPhysicsStep = 2,
    kCallsLateFrame = 4,
};

class Component : public Tracked {
public:
    Component() = default;
    ~Component() override;

    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    /// The registered type (null for a type that was never registered).
    const TypeInfo* Type() const { return type_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy: callbacks run.
    bool ActiveAndEnabled() const { return activeAndEnabled_; }
    bool MarkedForRemoval() const { return removalMarked_; }

    // Life cycle (see the engine contract).
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    /// Runs after every OnFrame of the frame (cameras that follow what moved).
    virtual void OnLateFrame() {}
    virtual void OnDisable() {}
    virtual void OnRemove() {}
    /// Called at once when the component or its object is marked for removal.
    virtual void OnMarkedForRemoval() {}

    // Physics notices.
    virtual void OnTriggerEnter(const TriggerNotice&) {}
    virtual void OnTriggerStay(const TriggerNotice&) {}
    virtual void OnTriggerExit(const TriggerNotice&) {}
    virtual void OnContactEnter(const ContactNotice&) {}
    virtual void OnContactStay(const ContactNotice&) {}
    virtual void OnContactExit(const ContactNotice&) {}

    // Delayed and repeating calls by registered method name, in scaled game time.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float interval);
    void CancelInvoke(std::string_view method);
    void CancelAllInvokes();
    bool IsInvoking(std::string_view method) const;

    /// Starts a waiting routine owned by this component; returns its id (0 if it already ended).
    uint64_t StartRoutine(Routine routine);
    void StopRoutine(uint64_t id);
    void StopAllRoutines();

    /// Calls a registered method by name; false (and an error in the log) when unknown.
    bool CallMethod(std::string_view method, const MethodArg& arg);
    bool CallMethod(std::string_view method);

private:
    friend class Object;
    friend class Engine;
    friend class Scene;
    static constexpr uint32_t kNotIndexed = ~uint32_t(0);
    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t callbacks_ = 0;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool created_ = false;
    bool firstFrameQueued_ = false;
    bool firstFrameDone_ = false;
    bool removalMarked_ = false;
    bool removed_ = false;
    bool startedRoutines_ = false;
    /// Place in the index of components by class (see Scene::FindComponent).
    uint32_t indexBucket_ = kNotIndexed;
    uint32_t indexSlot_ = 0;
};

/// Alias used where the engine's wording says "behaviour".
using Behaviour = Component;

template <class T>
constexpr uint32_t CallbacksOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) mask |= kCallsFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
        mask |= kCallsPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) mask |= kCallsLateFrame;
    return mask;
}

}  // namespace sky
