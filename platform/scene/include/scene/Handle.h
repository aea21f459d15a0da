#pragma once
// Weak handles to scene objects and components: they read as null once the target is gone.

#include <memory>

namespace sky {

/// Base of everything a handle can point to. The shared flag outlives the target.
class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() {
        if (alive_) *alive_ = false;
    }
    /// Made at the first handle: most objects and components never get one, and a scene load
    /// builds tens of thousands of them.
    const std::shared_ptr<bool>& AliveFlag() const {
        if (!alive_) alive_ = std::make_shared<bool>(true);
        return alive_;
    }

private:
    mutable std::shared_ptr<bool> alive_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target) {
        if (target) alive_ = target->AliveFlag();
    }
    template <class U>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

    T* Get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    std::shared_ptr<bool> alive_;
    T* ptr_ = nullptr;
};

}  // namespace sky
