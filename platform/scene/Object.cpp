/*
 * Keeps the tree of scene objects and answers where each one stands, whether it is active and
 * which components it has. A parent owns its children through unique_ptr and a scene owns its
 * roots, so moving an object means moving that pointer between lists. Transforms store only local
 * values; world matrices and rotations are worked out on demand and cached under a version number
 * that changes when the object or an ancestor is touched. Changes to activity or components are
 * passed to the Engine, but only for objects in a scene while an engine exists. Timers and
 * routines are forwarded to it directly.
 */
#include "scene/Object.h"

#include <algorithm>
#include <functional>

#include "ComponentIndex.h"
#include "core/Assert.h"
#include "loop/Engine.h"
#include "reflect/TypeInfo.h"
#include "scene/Scene.h"

namespace sky {

// ---- Transform

namespace {
// Shared by all transforms, so each Touch() hands out a number higher than every earlier one;
// ChainVersion() relies on that.
uint64_t gTransformVersions = 0;
}  // namespace

void Transform::Touch() { version_ = ++gTransformVersions; }

// The highest version from this object up to its root, used as the key of the cached world values.
// With the object at 5 and its parent at 3 the result is 5; moving the parent gives it, say, 9,
// the result becomes 9 and a cache stored at 5 no longer matches.
uint64_t Transform::ChainVersion() const {
    uint64_t v = version_;
    for (const Object* p = owner_.parent_; p; p = p->parent_) v = std::max(v, p->transform_.version_);
    return v;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    owner_.pristine_ = false;
    Touch();
}

void Transform::SetLocalRotation(Quat q) {
    // Kept at unit length because LocalMatrix() turns it into a rotation matrix, which a longer or
    // shorter quaternion would distort.
    localRotation_ = glm::normalize(q);
    owner_.pristine_ = false;
    Touch();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    owner_.pristine_ = false;
    Touch();
}

Transform* Transform::Parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

Mat4 Transform::LocalMatrix() const {
    // Translation x rotation x scale, written out: the rotation's columns scaled, the position
    // as the last column.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    Mat4 m;
    m[0] = Vec4(r[0] * localScale_.x, 0);
    m[1] = Vec4(r[1] * localScale_.y, 0);
    m[2] = Vec4(r[2] * localScale_.z, 0);
    m[3] = Vec4(localPosition_, 1);
    return m;
}

// On a cache miss, multiplies the local matrices from this object up to the root, each ancestor on
// the left, so a point goes through the object's own matrix first. The ancestors' own caches are
// neither read nor filled here.
Mat4 Transform::LocalToWorld() const {
    const uint64_t at = ChainVersion();
    if (worldAt_ == at) return world_;
    Mat4 m = LocalMatrix();
    for (Object* p = owner_.parent_; p; p = p->parent_) m = p->transform_.LocalMatrix() * m;
    world_ = m;
    worldAt_ = at;
    return m;
}

// Has its own version stamp, apart from the matrix's, so the costly inverse is computed only when
// somebody asks for it.
Mat4 Transform::WorldToLocal() const {
    const uint64_t at = ChainVersion();
    if (inverseAt_ == at) return inverse_;
    inverse_ = glm::inverse(LocalToWorld());
    inverseAt_ = at;
    return inverse_;
}

Vec3 Transform::Position() const {
    Transform* parent = Parent();
    if (!parent) return localPosition_;
    // The local position is a point in the parent's space, so the parent's matrix places it; this
    // object's own rotation and scale play no part.
    return parent->TransformPoint(localPosition_);
}

// Composes the local quaternions up the chain instead of extracting a rotation from the world
// matrix, where scale would be mixed in.
Quat Transform::Rotation() const {
    if (!owner_.parent_) return localRotation_;
    const uint64_t at = ChainVersion();
    if (rotationAt_ == at) return rotation_;
    Quat q = localRotation_;
    for (Object* p = owner_.parent_; p; p = p->parent_) q = p->transform_.localRotation_ * q;
    rotation_ = q;
    rotationAt_ = at;
    return q;
}

// Multiplies the scales axis by axis and ignores the rotations between them, so under a rotated
// parent with uneven scale it is only an approximation of the real world scale.
Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (Object* p = owner_.parent_; p; p = p->parent_) s *= p->transform_.localScale_;
    return s;
}

void Transform::SetPosition(Vec3 p) {
    Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
    Transform* parent = Parent();
    // World rotation is parent x local, so the local one is the parent's inverse x world.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }

// A world turn is applied on the left of the world rotation, a local one on the right of the local
// rotation, so the axis is read in world or in own space. The axis need not be unit length but
// must not be zero.
void Transform::Rotate(Vec3 axis, float degrees, bool world) {
    Quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (world)
        SetRotation(turn * Rotation());
    else
        SetLocalRotation(localRotation_ * turn);
}

// Without `world`, delta is turned by the object's rotation but not scaled, so its length stays in
// world units.
void Transform::Translate(Vec3 delta, bool world) {
    if (world)
        SetPosition(Position() + delta);
    else
        SetPosition(Position() + Rotation() * delta);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 dir = target - Position();
    // A target closer than about 1e-6 units gives no direction, so the rotation is left as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    // Our frame is x right, y up, z forward: build the basis directly.
    Vec3 right = glm::cross(up, dir);
    // Looking along `up` leaves no sideways direction. With both at +y, crossing kForward (+z)
    // with dir gives -x as right, and newUp becomes +z.
    if (glm::dot(right, right) < 1e-12f) right = glm::cross(kForward, dir);
    right = glm::normalize(right);
    Vec3 newUp = glm::cross(dir, right);
    glm::mat3 basis(right, newUp, dir);
    SetRotation(glm::quat_cast(basis));
}

// Moves the object, with its whole subtree, to the end of the new parent's children, or of its
// scene's roots when parent is null. With keepWorld the local values are recomputed so that it
// stays in place; without it they are kept and the object may jump in the world.
void Transform::SetParent(Transform* parent, bool keepWorld) {
    Object* newParent = parent ? &parent->owner_ : nullptr;
    if (newParent == owner_.parent_) return;
    // The new parent may not be the object itself or one of its descendants, which would close the
    // tree into a loop.
    for (Object* p = newParent; p; p = p->parent_) SKY_ASSERT(p != &owner_);
    BumpLayoutVersion();
    // Read before parent_ changes, since all three walk the old chain.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();

    // Take the object out of its current owner.
    std::unique_ptr<Object> self;
    // Moves the owning pointer out before erasing its slot, so the object survives the erase and
    // its siblings keep their order.
    auto take = [&](std::vector<std::unique_ptr<Object>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &owner_) {
                self = std::move(*it);
                list.erase(it);
                return;
            }
    };
    Scene* scene = owner_.scene_;
    owner_.pristine_ = false;
    // Both parents' child lists change, so they lose pristine_ as well.
    if (owner_.parent_) owner_.parent_->pristine_ = false;
    if (newParent) newParent->pristine_ = false;
    if (owner_.parent_)
        take(owner_.parent_->children_);
    else if (scene)
        take(scene->roots_);
    SKY_ASSERT(self != nullptr);

    owner_.parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(self));
    } else if (scene) {
        scene->roots_.push_back(std::move(self));
    }
    // A move between scenes (into a kept tree, say) takes the new parent's scene.
    if (newParent && newParent->scene_ != scene) {
        Scene* target = newParent->scene_;
        owner_.ForEachInTree([&](Object& o) { o.scene_ = target; });
    }
    if (keepWorld) {
        Transform* p = Parent();
        SetLocalPosition(p ? p->InverseTransformPoint(worldPos) : worldPos);
        SetLocalRotation(p ? glm::inverse(p->Rotation()) * worldRot : worldRot);
        // Dividing by the parent's scale restores the world scale: 6 under a parent of 2 becomes
        // 3. An axis the parent scales to 0 cannot be restored and gets 0 instead of a division by
        // zero.
        Vec3 ps = p ? p->LossyScale() : Vec3(1);
        SetLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0));
    }
    Touch();  // a new parent chain, whatever the local values
    // A root counts as having an active parent, so only its own activeSelf_ decides.
    owner_.UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

size_t Transform::ChildCount() const { return owner_.children_.size(); }

Transform* Transform::Child(size_t index) const {
    return index < owner_.children_.size() ? &owner_.children_[index]->transform_ : nullptr;
}

int Transform::SiblingIndex() const {
    const std::vector<std::unique_ptr<Object>>* list = nullptr;
    if (owner_.parent_)
        list = &owner_.parent_->children_;
    else if (owner_.scene_)
        list = &owner_.scene_->roots_;
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &owner_) return int(i);
    return 0;
}

// The index is the place after the object has been taken out, clamped to the list. Moving A in A B
// C D to 2 leaves B C D, then gives B C A D.
void Transform::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<Object>>* list = nullptr;
    if (owner_.parent_)
        list = &owner_.parent_->children_;
    else if (owner_.scene_)
        list = &owner_.scene_->roots_;
    if (!list) return;
    BumpLayoutVersion();
    owner_.pristine_ = false;
    if (owner_.parent_) owner_.parent_->pristine_ = false;
    int from = SiblingIndex();
    auto self = std::move((*list)[size_t(from)]);
    list->erase(list->begin() + from);
    index = std::clamp(index, 0, int(list->size()));
    list->insert(list->begin() + index, std::move(self));
}

// Follows child names separated by '/', taking the first match at each level, active or not.
// "arm/hand" looks for "arm" among the children, then "hand" among those of "arm"; an empty path
// returns this transform, a missing name null.
Transform* Transform::Find(std::string_view path) const {
    const Object* current = &owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Object* next = nullptr;
        for (const auto& child : current->children_)
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(&current->transform_);
}

Transform* Transform::Root() {
    Object* o = &owner_;
    while (o->parent_) o = o->parent_;
    return &o->transform_;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Object* o = &owner_; o; o = o->parent_)
        if (&o->transform_ == &ancestor) return true;
    return false;
}

// ---- Object

Object::Object(std::string name) : name_(std::move(name)) { activeInHierarchy_ = activeSelf_; }

Object::~Object() {
    BumpLayoutVersion();
    // Children first, then components, each in reverse order of creation.
    while (!children_.empty()) children_.pop_back();
    while (!components_.empty()) {
        // Cleared in every round, so that no cached look-up outlives the component destroyed next.
        lookups_.clear();
        components_.pop_back();
    }
    lookups_.clear();
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    pristine_ = false;
    BumpLayoutVersion();
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    // Children depend only on this result and their own flag, so an unchanged result ends the walk
    // here.
    if (changed) {
        BumpLayoutVersion();
        // The new state is already stored when the engine looks. The loops go by index so that a
        // list may grow meanwhile.
        if (scene_ && Engine::Exists()) {
            // Components of this object first, then the children (scene order).
            for (size_t i = 0; i < components_.size(); ++i) Engine::Get().RefreshComponent(*components_[i]);
        }
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(now);
    }
}

Component* Object::AddComponent(std::unique_ptr<Component> component, const TypeInfo* type,
                                uint32_t callbacks) {
    Component* raw = component.get();
    pristine_ = false;
    raw->object_ = this;
    raw->type_ = type;
    // A registered type's callbacks take precedence; the argument counts only when type is null.
    raw->callbacks_ = type ? type->callbacks : callbacks;
    components_.push_back(std::move(component));
    lookups_.clear();
    if (raw->indexBucket_ == Component::kNotIndexed) {
        ComponentIndex& index = ComponentIndex::Get();
        // Keyed by the object's dynamic class, so a derived component gets a bucket apart from its
        // base's. The slot is remembered for removal in ~Component().
        auto [at, fresh] = index.bucketOf.try_emplace(&typeid(*raw), uint32_t(index.buckets.size()));
        if (fresh) index.buckets.emplace_back();
        std::vector<Component*>& bucket = index.buckets[at->second];
        raw->indexBucket_ = at->second;
        raw->indexSlot_ = uint32_t(bucket.size());
        bucket.push_back(raw);
    }
    BumpLayoutVersion();
    if (scene_ && Engine::Exists()) Engine::Get().RefreshComponent(*raw);
    return raw;
}

Object* Object::AddDetachedChild(std::unique_ptr<Object> child) {
    // Only for trees still outside any scene, which is why the activity flags below are set
    // without telling the engine.
    SKY_ASSERT(scene_ == nullptr && child->scene_ == nullptr && child->parent_ == nullptr);
    Object* raw = child.get();
    raw->parent_ = this;
    raw->transform_.Touch();  // a new parent chain
    children_.push_back(std::move(child));
    BumpLayoutVersion();
    std::function<void(Object&, bool)> set = [&](Object& o, bool parentActive) {
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        for (auto& c : o.children_) set(*c, o.activeInHierarchy_);
    };
    set(*raw, activeInHierarchy_);
    return raw;
}

std::unique_ptr<Object> Object::ReplaceChild(size_t index, std::unique_ptr<Object> child) {
    SKY_ASSERT(index < children_.size() && child->scene_ == nullptr && child->parent_ == nullptr);
    child->parent_ = this;
    // The new child takes the same slot, so the siblings keep their indices; the old one goes to
    // the caller, who now owns it.
    std::swap(children_[index], child);
    BumpLayoutVersion();
    return child;
}

Component* Object::GetComponentByTypeName(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (c->removed_) continue;
        // Climbs the base types too, so a base's name finds a derived component; one without type
        // information never matches.
        for (const TypeInfo* t = c->type_; t; t = t->base)
            if (t->name == typeName) return c.get();
    }
    return nullptr;
}

// ---- Component

Component::~Component() {
    if (indexBucket_ == kNotIndexed) return;
    std::vector<Component*>& bucket = ComponentIndex::Get().buckets[indexBucket_];
    // Fills the gap with the last entry to avoid shifting: removing A from A B C leaves C B, with
    // C's slot now 0. If this is the last entry, it just overwrites itself.
    Component* last = bucket.back();
    bucket[indexSlot_] = last;
    last->indexSlot_ = indexSlot_;
    bucket.pop_back();
}

Transform& Component::GetTransform() const { return object_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->pristine_ = false;
    // Outside a scene only the flag is stored.
    if (object_ && object_->scene_ && Engine::Exists()) Engine::Get().RefreshComponent(*this);
}

void Component::Invoke(std::string_view method, float delay) {
    Engine::Get().Invoke(*this, method, delay, 0);
}

void Component::InvokeRepeating(std::string_view method, float delay, float interval) {
    // Invoke() passes 0 for a single call, so an interval of 0 or less is sent as -1 to stay
    // distinct from that.
    Engine::Get().Invoke(*this, method, delay, interval <= 0 ? -1.0f : interval);
}

void Component::CancelInvoke(std::string_view method) { Engine::Get().CancelInvoke(*this, method); }
void Component::CancelAllInvokes() { Engine::Get().CancelAllInvokes(*this); }
bool Component::IsInvoking(std::string_view method) const { return Engine::Get().IsInvoking(*this, method); }

uint64_t Component::StartRoutine(Routine routine) {
    return Engine::Get().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(uint64_t id) { Engine::Get().StopRoutine(id); }
void Component::StopAllRoutines() { Engine::Get().StopAllRoutines(*this); }

}  // namespace sky
