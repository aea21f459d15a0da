/*
 * Runs the game loop and owns the scenes, the systems, the timers and the routines. RunFrame sets
 * the order of a frame: events, time, first-frame calls, physics, frame callbacks, timers,
 * removals, a requested scene load, then rendering. Objects enter through Attach, which sets their
 * flags and lets RefreshTree run the creation and enabling callbacks. They leave in two stages:
 * Destroy only marks and queues, and FlushRemovals runs the callbacks and frees the memory. The
 * per-frame lists hold raw component pointers, so CompactLists has to run before removed
 * components are freed.
 */
#include "loop/Engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "core/Assert.h"
#include "core/Log.h"
#include "data/DataError.h"
#include "data/SceneFile.h"
#include "reflect/TypeInfo.h"

namespace sky {
namespace {

// Set by the constructor and cleared at the end of the destructor; the assertion there allows one
// engine at a time.
Engine* gEngine = nullptr;

// The comparison is reversed because the standard heap functions keep the largest element in
// front: this way the earliest due time comes first. Equal times go by seq, so of two calls due at
// 1.0 the one queued first runs first.
bool TimerLater(const auto& a, const auto& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}

// Walks a tree that a reload in place keeps, in scene order: `kept` for each of its components,
// `gone` for each child the rebuild took out (`replaced` holds them in scene order; `next` is
// the first not met yet).
template <class Gone, class Kept>
void WalkKept(Object& o, std::vector<SceneRebuild::Replaced>& replaced, size_t& next, Gone&& gone,
              Kept&& kept) {
    // Passing nullptr for kept leaves the components out, for a walk that only needs the children
    // taken out.
    if constexpr (!std::is_same_v<std::decay_t<Kept>, std::nullptr_t>)
        for (const auto& c : o.Components()) kept(*c);
    for (size_t i = 0; i < o.Children().size(); ++i) {
        // At a replaced position the old child is handed over and the child now standing there is
        // not entered. Matching entries are used up in order, so replaced must be sorted the way
        // this walk goes.
        if (next < replaced.size() && replaced[next].parent == &o && replaced[next].index == i)
            gone(*replaced[next++].old);
        else
            WalkKept(*o.Children()[i], replaced, next, gone, kept);
    }
}

// Due times are compared with a little slack so that repeating calls at intervals that are
// not exact in binary (0.01 s) fall due in the frame that reaches them.
constexpr double kDueSlack = 1e-9;

}  // namespace

double RoutineClockNow() { return Engine::Exists() ? Engine::Get().Time() : 0.0; }

Engine::Engine(Config config) : config_(std::move(config)) {
    static uint64_t engines = 0;
    serial_ = ++engines;
    SKY_ASSERT(gEngine == nullptr);
    gEngine = this;
    // An unnamed scene with index -1 stands in until the first load, so scene_ can be used from
    // the start.
    scene_ = std::make_unique<Scene>("", -1);
}

Engine::~Engine() {
    // Tear the scenes down with their removal callbacks, then drop the systems.
    for (Scene* s : {scene_.get(), &kept_}) {
        while (!s->roots_.empty()) {
            // Each root leaves the list before its callbacks run, and the loop looks at the list
            // again afterwards, so a root that a callback adds to this scene is torn down too.
            std::unique_ptr<Object> root = std::move(s->roots_.back());
            s->roots_.pop_back();
            DestroyTreeNow(std::move(root));
        }
    }
    // A coroutine handle does not free its frame by itself; each one still held must be destroyed
    // here.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    templates_.clear();
    // Systems go after the scenes and gEngine is cleared last, so removal callbacks can still use
    // both.
    systems_.clear();
    gEngine = nullptr;
}

Engine& Engine::Get() {
    SKY_ASSERT(gEngine != nullptr);
    return *gEngine;
}

bool Engine::Exists() { return gEngine != nullptr; }

EngineSystem* Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    systems_.push_back(std::move(system));
    // The engine owns the system; the pointer is good until the engine is destroyed. Systems are
    // called in the order they were added.
    return systems_.back().get();
}

// ---- The frame

void Engine::RunFrame(double realSeconds) {
    // Counted up first, so a routine started between frames already counts as waiting since an
    // earlier frame.
    ++frameCount_;
    // 1. Events.
    for (auto& s : systems_) s->PollEvents();
    // The input's frame starts after all systems have polled and before any AfterInput call.
    input_.BeginFrame();
    for (auto& s : systems_) s->AfterInput();

    // 2. Time.
    double capped = std::clamp(realSeconds, 0.0, double(config_.maxFrameTime));
    // Unscaled time ignores timeScale_ but not the cap. With a maxFrameTime of 0.25 and a
    // timeScale_ of 2, a stall of 1 s adds 0.25 to the unscaled time and 0.5 to the game time.
    unscaledDeltaTime_ = float(capped);
    deltaTime_ = float(capped * timeScale_);
    unscaledTime_ += capped;
    time_ += capped * timeScale_;

    // 3. First-frame calls.
    RunFirstFrameCalls();

    // 4. Physics steps, as many as the time accumulated, up to the cap; what is left beyond
    // it is dropped, keeping only the part of a step that is not due yet.
    accumulator_ += capped * timeScale_;
    // A fixedStep of zero or less switches physics off and avoids an endless loop below.
    if (config_.fixedStep > 0) {
        const int cap = MaxStepsPerFrame();
        int steps = 0;
        // With a step of 0.02 and 0.05 accumulated, two steps run and about 0.01 waits for the
        // next frame.
        while (accumulator_ + kDueSlack >= config_.fixedStep) {
            if (steps == cap) {
                double behind = accumulator_;
                // With a step of 0.0625, a cap of 4 and 0.5 accumulated, four steps run, 0.25 is
                // left and nearly all of it is dropped. Adding the slack first turns a rest just
                // short of a whole step into nearly nothing, rather than keeping almost a step.
                accumulator_ = std::fmod(accumulator_ + kDueSlack, double(config_.fixedStep));
                LogDebug("physics fell behind: " + std::to_string(steps) + " steps this frame, " +
                         std::to_string(behind - accumulator_) + " s of game time dropped");
                break;
            }
            accumulator_ -= config_.fixedStep;
            RunPhysicsStep();
            ++steps;
        }
    }

    // 5. Every-frame callbacks, then late-frame callbacks.
    for (size_t i = 0, n = frameList_.size(); i < n; ++i) {
        // The loop goes by index over a count taken beforehand: a component created by a callback
        // may make the vector grow, and it waits for the next frame.
        Component* c = frameList_[i];
        // The state is checked for each component in turn, because an earlier callback in this
        // pass may have disabled it or marked it for removal.
        if (c->activeAndEnabled_ && c->firstFrameDone_ && !c->removalMarked_) c->OnFrame();
    }
    for (size_t i = 0, n = lateList_.size(); i < n; ++i) {
        Component* c = lateList_[i];
        if (c->activeAndEnabled_ && c->firstFrameDone_ && !c->removalMarked_) c->OnLateFrame();
    }

    // 6. Delayed and repeating calls and waiting routines.
    RunTimers();

    // 7. End of frame.
    FlushRemovals();
    if (loadRequested_) {
        // The request is cleared before the load starts, so a LoadScene call made by the new
        // scene's callbacks survives and is carried out at the end of the next frame.
        loadRequested_ = false;
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        try {
            DoSceneLoad(name);
        } catch (const DataError& e) {
            // A scene file that cannot be read or built is logged here and the game goes on in the
            // current scene.
            LogError(std::string("scene load failed: ") + e.what());
        }
    }

    // 8. Rendering.
    for (auto& s : systems_) s->Render();
}

int Engine::MaxStepsPerFrame() const {
    if (config_.maxStepsPerFrame > 0) return config_.maxStepsPerFrame;
    if (config_.fixedStep <= 0) return 0;
    // The number of steps that fit in the longest frame, rounded up: 0.25 / 0.0625 gives 4. The
    // slack keeps a quotient a hair above a whole number from adding a step, and the clamp gives
    // at least one. Game time sped up by timeScale_ can still need more steps than this.
    double steps = std::ceil(double(config_.maxFrameTime) / double(config_.fixedStep) - kDueSlack);
    return int(std::clamp(steps, 1.0, 1e6));
}

void Engine::RunFirstFrameCalls() {
    while (!firstFrameQueue_.empty()) {
        std::vector<Component*> batch;
        // Callbacks may queue more components, so the queue is emptied into a batch first; the
        // outer loop then gives the newcomers their first frame within this same frame.
        batch.swap(firstFrameQueue_);
        for (Component* c : batch) {
            if (c->removed_ || c->removalMarked_) continue;
            if (!c->activeAndEnabled_) {
                // Disabled again before its first frame: it queues anew when enabled.
                c->firstFrameQueued_ = false;
                continue;
            }
            // Once this is set RefreshComponent does not queue the component again, so
            // OnFirstFrame runs once however often it is later disabled and enabled.
            c->firstFrameDone_ = true;
            c->OnFirstFrame();
        }
    }
}

void Engine::RunPhysicsStep() {
    inPhysicsStep_ = true;
    for (size_t i = 0, n = physicsList_.size(); i < n; ++i) {
        Component* c = physicsList_[i];
        if (c->activeAndEnabled_ && c->firstFrameDone_ && !c->removalMarked_) c->OnPhysicsStep();
    }
    // Systems step after the components, so they see what OnPhysicsStep has just changed.
    for (auto& s : systems_) s->PhysicsStep(config_.fixedStep);
    inPhysicsStep_ = false;
}

// ---- Life cycle

void Engine::RefreshComponent(Component& c) {
    // Compares what the component should be with what it is, and runs only the callbacks that
    // close the gap. Calling it again with nothing changed runs no creation, enable or disable
    // callback.
    Object& o = *c.object_;
    bool live = o.scene_ != nullptr && !c.removed_;
    // Once marked for removal, nothing is created or enabled any more; disabling still is.
    if (live && o.activeInHierarchy_ && !c.created_ && !c.removalMarked_) {
        // Set before OnCreate, so a refresh from inside the callback does not create the component
        // a second time.
        c.created_ = true;
        Register(c);
        c.OnCreate();
    }
    // Worked out after OnCreate, because that callback may have disabled the component or its
    // object.
    bool should = live && c.created_ && o.activeInHierarchy_ && c.enabled_ && !c.removed_;
    if (should && !c.activeAndEnabled_ && !c.removalMarked_) {
        c.activeAndEnabled_ = true;
        if (!c.firstFrameDone_ && !c.firstFrameQueued_) {
            c.firstFrameQueued_ = true;
            firstFrameQueue_.push_back(&c);
        }
        c.OnEnable();
    } else if (!should && c.activeAndEnabled_) {
        c.activeAndEnabled_ = false;
        c.OnDisable();
    }
    // Routines end when the object goes inactive; disabling only the component leaves them
    // running.
    if (c.created_ && !o.activeInHierarchy_) KillRoutinesOf(c);
}

void Engine::RefreshTree(Object& o) {
    // An object's own components come before its children. Sizes are read anew on each turn, so
    // components and children added by a callback are visited too.
    for (size_t i = 0; i < o.components_.size(); ++i) RefreshComponent(*o.components_[i]);
    for (size_t i = 0; i < o.children_.size(); ++i) RefreshTree(*o.children_[i]);
}

// Runs once per component, at its creation, so the lists are in creation order. A disabled
// component stays listed and is skipped by the loops.
void Engine::Register(Component& c) {
    if (c.callbacks_ & kCallsFrame) frameList_.push_back(&c);
    if (c.callbacks_ & kCallsPhysicsStep) physicsList_.push_back(&c);
    if (c.callbacks_ & kCallsLateFrame) lateList_.push_back(&c);
}

void Engine::CompactLists() {
    // Takes out components whose removal has run. Those merely marked stay, since they are still
    // alive until the flush.
    auto gone = [](Component* c) { return c->removed_; };
    for (auto* list : {&frameList_, &physicsList_, &lateList_, &firstFrameQueue_})
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
}

// ---- Objects

Object* Engine::CreateObject(const std::string& name, Transform* parent) {
    return Attach(std::make_unique<Object>(name), parent);
}

Object* Engine::Attach(std::unique_ptr<Object> tree, Transform* parent) {
    Object* raw = tree.get();
    Object* parentObject = parent ? &parent->GetObject() : nullptr;
    // A child joins its parent's scene, so what is attached below a kept object is kept as well.
    Scene* scene = parentObject ? parentObject->scene_ : scene_.get();
    raw->parent_ = parentObject;
    raw->transform_.Touch();  // a new parent chain
    BumpLayoutVersion();
    // The parent has a child that the document did not give it, so it no longer counts as being as
    // loaded.
    if (parentObject) parentObject->pristine_ = false;
    if (parentObject)
        parentObject->children_.push_back(std::move(tree));
    else
        scene->roots_.push_back(std::move(tree));
    // Flags first (no callbacks), then the creation callbacks in scene order.
    std::function<void(Object&, bool)> setFlags = [&](Object& o, bool parentActive) {
        o.scene_ = scene;
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        for (auto& child : o.children_) setFlags(*child, o.activeInHierarchy_);
    };
    // All flags are set before any callback, so a callback on the first object already sees the
    // right active state further down. A root counts as having an active parent.
    setFlags(*raw, parentObject ? parentObject->activeInHierarchy_ : true);
    // A creation callback may lead to the tree being destroyed; the handle then gives null instead
    // of a dangling pointer.
    Handle<Object> keep(raw);
    RefreshTree(*raw);
    return keep.Get();
}

void Engine::Destroy(Object* object, float delay) {
    if (!object) return;
    if (delay > 0) {
        Timer t;
        // The delay runs in game time, so it stands still while timeScale_ is 0. Nothing is marked
        // until the timer falls due.
        t.due = time_ + delay;
        t.seq = ++timerSeq_;
        t.removal = true;
        t.removeObject = object;
        timers_.push_back(std::move(t));
        std::push_heap(timers_.begin(), timers_.end(), [](auto& a, auto& b) { return TimerLater(a, b); });
        return;
    }
    // An object below one already destroyed carries the mark too, so it is not queued a second
    // time.
    if (object->removalMarked_) return;
    MarkForRemoval(*object);
    removeObjects_.push_back(object);
}

void Engine::Destroy(Component* component, float delay) {
    if (!component) return;
    if (delay > 0) {
        Timer t;
        t.due = time_ + delay;
        t.seq = ++timerSeq_;
        t.target = component;
        t.removal = true;
        timers_.push_back(std::move(t));
        std::push_heap(timers_.begin(), timers_.end(), [](auto& a, auto& b) { return TimerLater(a, b); });
        return;
    }
    if (component->removalMarked_) return;
    // The mark takes effect at once: the component gets no more frame, late-frame or physics
    // calls, though its memory stays until the flush.
    component->removalMarked_ = true;
    if (component->object_) component->object_->pristine_ = false;
    component->OnMarkedForRemoval();
    removeComponents_.push_back(component);
}

void Engine::MarkForRemoval(Object& o) {
    o.ForEachInTree([](Object& each) {
        each.removalMarked_ = true;
        for (auto& c : each.components_) {
            // A component destroyed on its own earlier has already had this callback.
            if (c->removalMarked_) continue;
            c->removalMarked_ = true;
            c->OnMarkedForRemoval();
        }
    });
}

void Engine::RunRemovalCallbacks(Object& o) {
    // The object's components go before those of its children, the order in which they were
    // created.
    for (auto& c : o.components_) RemoveComponentNow(*c);
    for (auto& child : o.children_) RunRemovalCallbacks(*child);
}

void Engine::RemoveComponentNow(Component& c) {
    // May be reached twice, once through the tree and once through the component's own removal;
    // the second call does nothing.
    if (c.removed_) return;
    if (c.activeAndEnabled_) {
        c.activeAndEnabled_ = false;
        c.OnDisable();
    }
    // The order matters here: OnDisable still sees a component that is not removed, while OnRemove
    // runs with the routines already ended. The caller frees the memory later.
    c.removed_ = true;
    c.object_->lookups_.clear();
    BumpLayoutVersion();
    KillRoutinesOf(c);
    // A component that never became active was never created, so it gets no OnRemove.
    if (c.created_) c.OnRemove();
}

void Engine::DestroyTreeNow(std::unique_ptr<Object> tree) {
    BumpLayoutVersion();
    // The marks on the objects make any Destroy call for one of them from a callback a no-op, so
    // none is queued while it is being freed. OnMarkedForRemoval does not run on this path.
    tree->ForEachInTree([](Object& o) { o.removalMarked_ = true; });
    RunRemovalCallbacks(*tree);
    // Must come before the tree is freed, or the lists would hold dangling pointers.
    CompactLists();
    tree.reset();
}

void Engine::FlushRemovals() {
    // Removal callbacks may remove more; loop until nothing is left.
    while (!removeObjects_.empty() || !removeComponents_.empty()) {
        // Handles rather than pointers: an object or component that is freed along the way reads
        // as null and is skipped.
        std::vector<Handle<Object>> objects;
        objects.swap(removeObjects_);
        std::vector<Handle<Component>> components;
        components.swap(removeComponents_);
        std::vector<std::unique_ptr<Object>> doomed;
        for (auto& h : objects) {
            Object* o = h.Get();
            if (!o) continue;
            // Take it out of the tree first so that look-ups no longer see it.
            std::vector<std::unique_ptr<Object>>* list =
                o->parent_ ? &o->parent_->children_ : (o->scene_ ? &o->scene_->roots_ : nullptr);
            if (!list) continue;
            auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == o; });
            if (it == list->end()) continue;
            if (o->parent_) o->parent_->pristine_ = false;
            // The tree moves to doomed and stays in memory until the removal callbacks of the
            // whole batch have run.
            doomed.push_back(std::move(*it));
            list->erase(it);
            BumpLayoutVersion();
        }
        for (auto& tree : doomed) RunRemovalCallbacks(*tree);
        for (auto& h : components) {
            Component* c = h.Get();
            if (c) RemoveComponentNow(*c);
        }
        // Has to run between the callbacks, which set removed_, and the clearing of doomed, which
        // frees the components.
        CompactLists();
        doomed.clear();
        for (auto& h : components) {
            // Asked for again, because a component inside one of the freed trees is gone by now.
            Component* c = h.Get();
            if (!c) continue;
            auto& list = c->object_->components_;
            // Cleared once more, since a look-up made during the callbacks may have cached the
            // component about to be freed.
            c->object_->lookups_.clear();
            BumpLayoutVersion();
            list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }),
                       list.end());
        }
    }
}

void Engine::KeepAcrossLoads(Object* object) {
    if (!object) return;
    // The whole tree moves, even when a child is passed in. Only ownership and the scene pointers
    // change; no callback runs.
    Object* root = &object->GetTransform().Root()->GetObject();
    if (root->scene_ == &kept_) return;
    Scene* from = root->scene_;
    if (!from) return;
    auto it =
        std::find_if(from->roots_.begin(), from->roots_.end(), [&](auto& p) { return p.get() == root; });
    if (it == from->roots_.end()) return;
    kept_.roots_.push_back(std::move(*it));
    from->roots_.erase(it);
    BumpLayoutVersion();
    root->ForEachInTree([&](Object& o) { o.scene_ = &kept_; });
}

bool Engine::SurvivesLoads(const Object* object) const { return object && object->scene_ == &kept_; }

Object* Engine::Find(std::string_view nameOrPath) const {
    // The current scene is searched first, so its object hides a kept one of the same name.
    if (Object* o = scene_->Find(nameOrPath)) return o;
    return kept_.Find(nameOrPath);
}

Object* Engine::FindWithTag(std::string_view tag) const {
    if (Object* o = scene_->FindWithTag(tag)) return o;
    return kept_.FindWithTag(tag);
}

std::vector<Object*> Engine::FindAllWithTag(std::string_view tag) const {
    auto out = scene_->FindAllWithTag(tag);
    for (Object* o : kept_.FindAllWithTag(tag)) out.push_back(o);
    return out;
}

// ---- Scenes

void Engine::LoadScene(const std::string& name) {
    // Only notes the request; RunFrame loads at the end of the frame. Of several requests in one
    // frame the last wins.
    pendingLoad_ = name;
    loadRequested_ = true;
}

void Engine::ResetScene(const std::string& name) {
    int index = -1;
    for (size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i] == name) index = int(i);
    std::string previous = scene_->Name();
    auto old = std::move(scene_);
    // The empty scene is in place before the old one is torn down, so a root created by a removal
    // callback lands in the new scene.
    scene_ = std::make_unique<Scene>(name, index);
    // Without a remembered document, the next load of this name cannot be done in place.
    loadedDoc_.reset();
    loadedRoots_.clear();
    BumpLayoutVersion();
    while (!old->roots_.empty()) {
        std::unique_ptr<Object> root = std::move(old->roots_.back());
        old->roots_.pop_back();
        DestroyTreeNow(std::move(root));
    }
    (void)previous;
}

// Loads at once, in the middle of whatever is running, and lets a DataError through to the caller.
void Engine::LoadSceneNow(const std::string& name) { DoSceneLoad(name); }

void Engine::DoSceneLoad(const std::string& name) {
    if (!IsContentName(name)) throw DataError("bad scene name \"" + name + "\"");
    std::string path = AssetPath("scenes", name, ".json");
    // A false result means that nothing was reloaded, and the full load below takes over.
    if (reloadInPlace_ && name == scene_->Name() && ReloadSceneInPlace(path)) return;

    // Build the new scene first: a broken file leaves the current one untouched.
    std::shared_ptr<const nlohmann::json> doc = ReadSceneDocument(path);
    std::vector<std::unique_ptr<Object>> roots = BuildScene(*doc, path, *this);

    int index = -1;
    for (size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i] == name) index = int(i);
    std::string previous = scene_->Name();

    // Anything still queued for removal goes with the old scene.
    FlushRemovals();
    auto old = std::move(scene_);
    // The new scene is current and still empty while the old roots are removed, so look-ups in
    // their callbacks do not find old objects of that scene.
    scene_ = std::make_unique<Scene>(name, index);
    BumpLayoutVersion();
    // Roots go in scene order; each leaves the list before its callbacks run.
    std::vector<std::unique_ptr<Object>> oldRoots = std::move(old->roots_);
    old->roots_.clear();
    for (auto& root : oldRoots) DestroyTreeNow(std::move(root));
    old.reset();

    // Pristine from here on: what the creation callbacks change is no longer as loaded.
    std::vector<Object*> built;
    size_t count = 0;
    for (auto& root : roots) {
        // The plain pointers are collected now because Attach takes the roots away one by one.
        built.push_back(root.get());
        root->ForEachInTree([&](Object& o) {
            o.pristine_ = true;
            ++count;
        });
    }
    RememberLoad(std::move(doc), built);
    // Roots go in one at a time with their callbacks, so a creation callback in the first root
    // cannot yet find the second.
    for (auto& root : roots) Attach(std::move(root), nullptr);
    lastLoad_ = {false, 0, count};
    for (auto& s : systems_) s->SceneLoaded();
    // A copy is walked, so that a subscriber may subscribe or unsubscribe while it is being
    // called.
    auto subscribers = sceneChanged_;
    for (auto& [token, f] : subscribers) f(previous, name);
}

void Engine::RememberLoad(std::shared_ptr<const nlohmann::json> doc, const std::vector<Object*>& roots) {
    loadedDoc_ = std::move(doc);
    // Kept as handles, because the roots may be destroyed long before the next load asks for them.
    loadedRoots_.assign(roots.begin(), roots.end());
}

bool Engine::ReloadSceneInPlace(const std::string& path) {
    std::shared_ptr<const nlohmann::json> doc = ReadSceneDocument(path);
    // Only over what the same document built (a file changed since is loaded afresh).
    if (!loadedDoc_ || doc != loadedDoc_) return false;
    // Anything still queued for removal goes first, with the old scene.
    FlushRemovals();
    std::vector<Object*> previous;
    for (const Handle<Object>& h : loadedRoots_) {
        Object* o = h.Get();
        // A root that was destroyed, moved to the kept scene or given a parent leaves a null in
        // its place, so the positions still match the remembered list.
        previous.push_back(o && o->scene_ == scene_.get() && !o->parent_ ? o : nullptr);
    }
    SceneRebuild rebuilt;
    try {
        rebuilt = RebuildScene(*doc, path, *this, previous);
    } catch (const DataError& e) {
        LogWarning(std::string("the scene cannot be reloaded in place (") + e.what() +
                   "); it is built afresh");
        return false;
    }
    BumpLayoutVersion();

    // Out with the old. The roots leave the scene, so that look-ups find nothing while the old
    // objects' removal callbacks run, as in a full load; then each root in turn has them, in
    // scene order, with the components it keeps disabled where their turn comes.
    std::vector<std::unique_ptr<Object>> oldRoots = std::move(scene_->roots_);
    scene_->roots_.clear();
    std::vector<std::unique_ptr<Object>> keptRoots;
    // The replaced children come in scene order, as the walks below meet them.
    std::vector<SceneRebuild::Replaced>& replaced = rebuilt.replaced;
    size_t next = 0;
    for (auto& root : oldRoots) {
        if (std::find(rebuilt.roots.begin(), rebuilt.roots.end(), root.get()) == rebuilt.roots.end()) {
            // This root has no place in the rebuilt scene and goes completely, callbacks and
            // memory.
            DestroyTreeNow(std::move(root));
            continue;
        }
        // What goes below a kept root is marked first, as a full load marks a whole root.
        const size_t first = next;
        WalkKept(
            *root, replaced, next,
            [](Object& old) { old.ForEachInTree([](Object& each) { each.removalMarked_ = true; }); },
            nullptr);
        // Steps back to this root's first entry, because the second walk must meet the same
        // replaced children as the first. If root A uses entries 0 and 1, both of its walks start
        // at 0 and root B starts at 2.
        next = first;
        WalkKept(
            *root, replaced, next, [&](Object& old) { RunRemovalCallbacks(old); },
            [](Component& c) {
                if (!c.activeAndEnabled_) return;
                // The flag is cleared before the callback, and RefreshTree later sees a component
                // that should be enabled but is not, which brings its OnEnable.
                c.activeAndEnabled_ = false;
                c.OnDisable();
            });
        keptRoots.push_back(std::move(root));
    }
    // Comes before replaced is cleared, as that frees the old children whose components the lists
    // still name.
    CompactLists();
    oldRoots.clear();
    replaced.clear();

    // In with the new, root by root in the document's order as a full load attaches them: the
    // creation callbacks of new objects and the enabling of kept components, in scene order.
    for (Object* top : rebuilt.fresh) top->ForEachInTree([](Object& o) { o.pristine_ = true; });
    for (Object* top : rebuilt.fresh)
        if (top->parent_) top->transform_.Touch();  // a new parent chain
    RememberLoad(doc, rebuilt.roots);
    for (size_t i = 0; i < rebuilt.roots.size(); ++i) {
        // An empty entry means that root i was kept; it is then found among the kept roots by its
        // address.
        std::unique_ptr<Object> root = std::move(rebuilt.newRoots[i]);
        if (!root) {
            auto it = std::find_if(keptRoots.begin(), keptRoots.end(),
                                   [&](auto& p) { return p.get() == rebuilt.roots[i]; });
            root = std::move(*it);
            keptRoots.erase(it);
        }
        Object* raw = root.get();
        raw->transform_.Touch();
        scene_->roots_.push_back(std::move(root));
        BumpLayoutVersion();
        std::function<void(Object&, bool)> setFlags = [&](Object& o, bool parentActive) {
            o.scene_ = scene_.get();
            o.activeInHierarchy_ = parentActive && o.activeSelf_;
            for (auto& child : o.children_) setFlags(*child, o.activeInHierarchy_);
        };
        setFlags(*raw, true);
        // New components are created and enabled here, and kept ones that were disabled above are
        // enabled again.
        RefreshTree(*raw);
    }
    lastLoad_ = {true, rebuilt.keptObjects, rebuilt.builtObjects};
    LogDebug("scene \"" + scene_->Name() + "\" reloaded in place: " + std::to_string(rebuilt.keptObjects) +
             " objects kept, " + std::to_string(rebuilt.builtObjects) + " built");
    for (auto& s : systems_) s->SceneLoaded();
    auto subscribers = sceneChanged_;
    const std::string name = scene_->Name();
    // Subscribers get the same name twice, as the scene is reloaded under its own name.
    for (auto& [token, f] : subscribers) f(name, name);
    return true;
}

int Engine::SubscribeSceneChanged(std::function<void(const std::string&, const std::string&)> f) {
    int token = nextSubscription_++;
    sceneChanged_.emplace_back(token, std::move(f));
    return token;
}

void Engine::UnsubscribeSceneChanged(int token) {
    sceneChanged_.erase(
        std::remove_if(sceneChanged_.begin(), sceneChanged_.end(), [&](auto& p) { return p.first == token; }),
        sceneChanged_.end());
}

// ---- Content

std::string Engine::AssetPath(const std::string& folder, const std::string& name,
                              const std::string& ext) const {
    return config_.assetDir + "/" + folder + "/" + name + ext;
}

int Engine::MaxObjectsPerLoad() const {
    return config_.maxObjectsPerLoad > 0 ? config_.maxObjectsPerLoad : kMaxObjectsPerLoad;
}

const Template& Engine::LoadTemplate(const std::string& name) {
    // A cached template is returned without looking at the disk again.
    for (auto& [n, t] : templates_)
        if (n == name) return *t;
    if (!IsContentName(name)) throw DataError("bad template name \"" + name + "\"");
    // Levels are templates kept in a folder of their own.
    std::string path = AssetPath("templates", name, ".json");
    // The templates folder wins when both have the name. With neither file there, the path stays
    // in templates and the read is tried on that one.
    if (!std::ifstream(path).good()) {
        std::string levelPath = AssetPath("levels", name, ".json");
        if (std::ifstream(levelPath).good()) path = levelPath;
    }
    // Cached before it is built, so a template that includes itself hits the depth cap. Its
    // content is checked as it is built, once per copy: there is no trial build.
    templates_.emplace_back(name, ReadTemplateFile(path, name, *this));
    return *templates_.back().second;
}

Object* Engine::Instantiate(const std::string& templateName, Vec3 position, Quat rotation,
                            Transform* parent) {
    std::unique_ptr<Object> tree;
    try {
        tree = LoadTemplate(templateName).Build(*this);
    } catch (const DataError& e) {
        LogError(std::string("cannot create template \"") + templateName + "\": " + e.what());
        return nullptr;
    }
    Transform& t = tree->GetTransform();
    // The position and rotation passed in are in world space. Below an unrotated, unscaled parent
    // at (10, 0, 0), a position of (12, 0, 0) becomes a local (2, 0, 0). This is done before
    // Attach, so the creation callbacks already find the object in its place.
    if (parent) {
        t.SetLocalPosition(parent->InverseTransformPoint(position));
        t.SetLocalRotation(glm::inverse(parent->Rotation()) * rotation);
    } else {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    }
    return Attach(std::move(tree), parent);
}

std::string Engine::LoadText(const std::string& name) {
    if (!IsContentName(name)) {
        LogError("bad text resource name \"" + name + "\"");
        return "";
    }
    // Opened as binary so that line ends come through unchanged. An empty file gives the same
    // empty string as a failure, but without a log entry.
    std::ifstream in(AssetPath("text", name, ".txt"), std::ios::binary);
    if (!in) {
        LogError("text resource \"" + name + "\" not found");
        return "";
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- Delayed and repeating calls

void Engine::Invoke(Component& c, std::string_view method, float delay, float interval) {
    // Looked up here only to report a wrong name at once; the timer keeps the name and RunTimers
    // looks it up again.
    const MethodInfo* m = c.type_ ? c.type_->FindMethod(method) : nullptr;
    if (!m) {
        LogError("no method \"" + std::string(method) + "\" on " +
                 (c.type_ ? c.type_->name : std::string("component")) + " of \"" + c.object_->Name() + "\"");
        return;
    }
    Timer t;
    t.due = time_ + std::max(0.0f, delay);
    t.seq = ++timerSeq_;
    t.target = &c;
    t.method = std::string(method);
    // Zero means one call, a positive value repeats at that spacing, and a negative one repeats
    // every frame in which game time advances.
    t.interval = interval;
    timers_.push_back(std::move(t));
    std::push_heap(timers_.begin(), timers_.end(), [](auto& a, auto& b) { return TimerLater(a, b); });
}

void Engine::CancelInvoke(Component& c, std::string_view method) {
    // The running call has been taken off the heap, so it has to be reached separately; the mark
    // stops it from repeating.
    if (runningTimer_ && runningTimer_->target == &c && runningTimer_->method == method)
        runningTimer_->cancelled = true;
    // Timers are marked and not erased, as taking one from the middle would break the heap order.
    // RunTimers drops them when they come up.
    for (auto& t : timers_)
        if (!t.removal && t.target == &c && t.method == method) t.cancelled = true;
}

void Engine::CancelAllInvokes(Component& c) {
    if (runningTimer_ && runningTimer_->target == &c) runningTimer_->cancelled = true;
    for (auto& t : timers_)
        if (!t.removal && t.target == &c) t.cancelled = true;
}

bool Engine::IsInvoking(const Component& c, std::string_view method) const {
    // The call being run is not in the heap, so a method asking about itself gets false unless
    // another call to it is queued.
    for (auto& t : timers_)
        if (!t.cancelled && !t.removal && t.target.Get() == &c && t.method == method) return true;
    return false;
}

bool Component::CallMethod(std::string_view method, const MethodArg& arg) {
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    if (!m) {
        LogError("no method \"" + std::string(method) + "\" on " +
                 (type_ ? type_->name : std::string("component")) + " of \"" + object_->Name() + "\"");
        return false;
    }
    m->call(*this, arg);
    // True says that the method was found and called, nothing about how it went.
    return true;
}

bool Component::CallMethod(std::string_view method) { return CallMethod(method, MethodArg{}); }

void Engine::RunTimers() {
    auto later = [](auto& a, auto& b) { return TimerLater(a, b); };
    std::vector<Timer> nextFrame;  // per-frame repeating calls wait for the next frame
    // Held fixed for the whole pass, so everything is measured against the same moment.
    const double now = time_;
    // Only routines that waited since an earlier frame can fall due, and one that resumes waits
    // into a later frame: once none is due, none becomes due in this frame.
    bool routinesMayBeDue = true;
    while (true) {
        // The earliest due timer and the earliest due routine: whichever falls due first runs.
        bool timerDue = !timers_.empty() && timers_.front().due <= now + kDueSlack;
        RoutineEntry* routine = nullptr;
        if (routinesMayBeDue) {
            for (auto& r : routines_) {
                // Routines started or already resumed in this frame are passed over, so each one
                // advances at most once a frame.
                if (!r.handle || r.startedFrame >= frameCount_) continue;
                if (r.handle.promise().resumeAt > now + kDueSlack) continue;
                if (!routine || r.handle.promise().resumeAt < routine->handle.promise().resumeAt)
                    routine = &r;
            }
            routinesMayBeDue = routine != nullptr;
        }
        if (!timerDue && !routine) break;
        // On equal times the timer goes first: with a timer due at 1.00, a routine due at 0.98
        // runs before it and one due at 1.00 after it.
        if (routine && (!timerDue || routine->handle.promise().resumeAt < timers_.front().due)) {
            RoutineEntry& r = *routine;
            Component* owner = r.owner.Get();
            if (!owner || owner->removed_ || owner->removalMarked_ || !owner->object_->activeInHierarchy_) {
                // A routine whose owner is gone or inactive is ended, not put off.
                r.handle.destroy();
                r.handle = {};
                continue;
            }
            r.startedFrame = frameCount_;
            // The handle and id are copied because a routine started during the resume may move
            // the entries of routines_.
            Routine::Handle h = r.handle;
            uint64_t id = r.id;
            resumingRoutine_ = h;
            resumingStopped_ = false;
            h.resume();  // may start routines, so `routine` is not used after this
            resumingRoutine_ = {};
            if (resumingStopped_) {
                h.destroy();  // stopped from inside itself; its entry was cleared already
                continue;
            }
            if (h.done()) {
                for (auto& e : routines_)
                    if (e.id == id && e.handle) {
                        e.handle.destroy();
                        e.handle = {};
                    }
            }
            continue;
        }
        std::pop_heap(timers_.begin(), timers_.end(), later);
        Timer t = std::move(timers_.back());
        timers_.pop_back();
        if (t.cancelled) continue;
        if (t.removal) {
            // Passes through the normal Destroy without a delay, so the flush that follows the
            // timers removes it in this same frame.
            if (Object* o = t.removeObject.Get())
                Destroy(o);
            else if (Component* c = t.target.Get())
                Destroy(c);
            continue;
        }
        Component* c = t.target.Get();
        // A call that falls due while its object is inactive is dropped for good, and a repeating
        // one stops there. A component that is only disabled is still called.
        if (!c || c->removed_ || c->removalMarked_ || !c->object_->activeInHierarchy_) continue;
        const MethodInfo* m = c->type_ ? c->type_->FindMethod(t.method) : nullptr;
        runningTimer_ = &t;
        if (m) m->call(*c, MethodArg{});
        runningTimer_ = nullptr;
        // A one-shot call is done; a repeating one goes on unless it was cancelled meanwhile.
        if (t.interval == 0 || t.cancelled) continue;
        // The method may have removed its own component, so the pointer is fetched again.
        c = t.target.Get();
        if (!c || c->removed_) continue;
        if (t.interval > 0) {
            // Counted from the due time and not from now, which keeps the rhythm and makes up for
            // missed calls: with an interval of 0.1, a due time of 1.0 and now at 1.25, it runs
            // for 1.0, 1.1 and 1.2 and is next due at 1.3.
            t.due += t.interval;
            t.seq = ++timerSeq_;
            timers_.push_back(std::move(t));
            std::push_heap(timers_.begin(), timers_.end(), later);
        } else {
            t.due = now;
            // Put back on the heap now, it would be due again straight away and this loop would
            // not end.
            nextFrame.push_back(std::move(t));
        }
    }
    for (auto& t : nextFrame) {
        t.seq = ++timerSeq_;
        // Four times the slack lies beyond what counts as due at this same time, so with
        // timeScale_ at 0 these calls wait.
        t.due = now + kDueSlack * 4;  // due in the next frame that advances game time
        timers_.push_back(std::move(t));
        std::push_heap(timers_.begin(), timers_.end(), later);
    }
    // Ended routines only had their handles cleared during the loop; the empty entries are taken
    // out here in one go.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.handle; }),
                    routines_.end());
}

// ---- Routines

uint64_t Engine::StartRoutine(Component& owner, Routine routine) {
    // A routine that is already finished is not stored, and the caller gets 0 for an id.
    if (routine.Done()) return 0;
    // The engine takes over the coroutine frame and must destroy it itself from now on.
    Routine::Handle h = routine.Release();
    uint64_t id = nextRoutineId_++;
    routines_.push_back({id, h, &owner, frameCount_});
    owner.startedRoutines_ = true;
    return id;
}

void Engine::StopRoutine(uint64_t id) {
    for (auto& r : routines_)
        if (r.id == id && r.handle) DropRoutine(r);
}

std::vector<Engine::Pending> Engine::PendingCalls() const {
    // Sorts a copy, so the real heap is left alone. Timers come out earliest first, and routines
    // follow in the order they are stored.
    std::vector<Timer> heap = timers_;
    std::sort(heap.begin(), heap.end(), [](auto& a, auto& b) { return TimerLater(b, a); });
    std::vector<Pending> out;
    for (const Timer& t : heap) {
        if (t.cancelled) continue;
        // A removal without a component is either for an object or for a component that is already
        // gone; only the first is listed.
        if (t.removal && !t.target) {
            if (const Object* o = t.removeObject.Get()) out.push_back({nullptr, o, "(removal)", t.due});
            continue;
        }
        const Component* c = t.target.Get();
        if (!c || c->removed_) continue;
        out.push_back({c, nullptr, t.removal ? "(removal)" : t.method, t.due});
    }
    for (const RoutineEntry& r : routines_) {
        const Component* c = r.owner.Get();
        if (r.handle && c && !c->removed_)
            out.push_back({c, nullptr, "(routine)", r.handle.promise().resumeAt});
    }
    return out;
}

void Engine::DropRoutine(RoutineEntry& r) {
    // A coroutine must not be destroyed while it is running, so one that stops itself is only
    // flagged, and RunTimers destroys it once it has suspended or finished.
    if (r.handle == resumingRoutine_)
        resumingStopped_ = true;
    else
        r.handle.destroy();
    r.handle = {};
}

void Engine::StopAllRoutines(Component& owner) { KillRoutinesOf(owner); }

void Engine::KillRoutinesOf(const Component& c) {
    if (!c.startedRoutines_) return;  // most never start one: no scan of every routine
    for (auto& r : routines_)
        if (r.handle && r.owner.Get() == &c) DropRoutine(r);
}

}  // namespace sky
