#pragma once
// The engine: the active scene, the objects that survive scene loads, the frame loop, game
// time, delayed and repeating calls, waiting routines and the systems plugged into the loop.
//
// One frame, in this order (see RunFrame):
//   1. events: systems' BeginFrame (window events), then input, then UI pointer handling
//   2. time: unscaled frame time capped at 1/3 s; frame time = that x time scale
//   3. pending "at first frame" calls, in creation order, until none is pending
//   4. physics steps: scaled time accumulates; per step length accumulated, one step:
//      every-physics-step callbacks, then each system's PhysicsStep (world + notices);
//      at most maxStepsPerFrame a frame, the rest of the backlog is dropped
//   5. every-frame callbacks, then late-frame callbacks
//   6. delayed calls, repeating calls and waiting routines that are due, in due order
//   7. end of frame: deferred removals, then a requested scene load
//   8. rendering: systems' Render (none in headless runs)

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "loop/Input.h"
#include "loop/Routine.h"
#include "scene/Object.h"
#include "scene/Scene.h"

namespace sky {

/// A service plugged into the loop (physics, window, UI, renderer, audio).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Step 1, before input is applied: read window / device events.
    virtual void PollEvents() {}
    /// Step 1, after input is applied: UI pointer handling.
    virtual void AfterInput() {}
    /// Step 4, once per physics step after the every-physics-step callbacks.
    virtual void PhysicsStep(float stepLength) { (void)stepLength; }
    /// Step 8.
    virtual void Render() {}
    /// After a scene load built the new scene.
    virtual void SceneLoaded() {}
};

class Engine {
public:
    struct Config {
        std::string assetDir;     ///< root of scenes/, templates/, levels/, text/
        float fixedStep = 0.02f;  ///< physics step length
        float maxFrameTime = 1.0f / 3.0f;
        /// Most physics steps one frame runs (0: as many as the longest frame needs at time
        /// scale 1), so that a slow frame at a high time scale cannot snowball.
        int maxStepsPerFrame = 0;
        /// Most objects, and most components, one scene or template load may create (0:
        /// kMaxObjectsPerLoad).
        int maxObjectsPerLoad = 0;
    };

    explicit Engine(Config config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine (there is one at a time).
    static Engine& Get();
    static bool Exists();

    // Systems. Owned by the engine; called in the order added.
    EngineSystem* AddSystem(std::unique_ptr<EngineSystem> system);
    /// The first system of a type. Looked up many times a frame (the UI's scaling, say): the
    /// answer is remembered per thread until this engine gains a system or another engine runs.
    template <class T>
    T* FindSystem() const {
        thread_local uint64_t seenEngine = 0;
        thread_local size_t seenCount = 0;
        thread_local T* found = nullptr;
        if (seenEngine != serial_ || seenCount != systems_.size()) {
            found = nullptr;
            for (const auto& s : systems_)
                if ((found = dynamic_cast<T*>(s.get()))) break;
            seenEngine = serial_;
            seenCount = systems_.size();
        }
        return found;
    }

    /// Runs one frame with this much real time since the last one.
    void RunFrame(double realSeconds);

    // Time.
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float FixedStep() const { return config_.fixedStep; }
    /// The cap on physics steps per frame in force now.
    int MaxStepsPerFrame() const;
    void SetFixedStep(float s) { config_.fixedStep = s; }
    /// Scaled game time since the engine started.
    double Time() const { return time_; }
    double UnscaledTime() const { return unscaledTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    uint64_t FrameCount() const { return frameCount_; }
    /// Asks the app to end after this frame (the app's loop checks it).
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    /// True while physics callbacks or notices run.
    bool InPhysicsStep() const { return inPhysicsStep_; }
    /// False for runs whose frames are never drawn (headless): work that only feeds the
    /// picture, and that nothing in the game reads, may then be left out.
    bool Drawn() const { return drawn_; }
    void SetDrawn(bool drawn) { drawn_ = drawn; }

    Input& GetInput() { return input_; }

    // Scenes.
    Scene& ActiveScene() { return *scene_; }
    /// The build's scene list; a scene's index is its place in it.
    void SetSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
    const std::vector<std::string>& SceneList() const { return sceneList_; }
    /// Requests a load at the end of this frame (the last request wins). A load of the scene
    /// that is up again, from the same file, is done in place (see SetReloadInPlace).
    void LoadScene(const std::string& name);
    /// A reload in place gives the scene a fresh load would give, without building all of it:
    /// the still parts of its world (objects that hold only still components, that nothing
    /// changed since their load and no data refers to, under parents that are kept too) stay
    /// as they stand; everything else goes and is built anew, and the callbacks of the load run
    /// in scene order, the kept components' as they are disabled and enabled again. On by
    /// default; off, every load builds the whole scene.
    void SetReloadInPlace(bool inPlace) { reloadInPlace_ = inPlace; }
    bool ReloadInPlace() const { return reloadInPlace_; }
    /// What the last load kept and built (a full load keeps nothing).
    struct LoadFigures {
        bool inPlace = false;
        size_t keptObjects = 0, builtObjects = 0;
    };
    const LoadFigures& LastLoad() const { return lastLoad_; }
    /// Loads at once (start-up, tests); throws DataError when the file is broken, leaving
    /// the current scene as it was.
    void LoadSceneNow(const std::string& name);
    /// Replaces the scene with an empty one of that name (tests, tools).
    void ResetScene(const std::string& name);
    /// Called with (previous name, new name) after a load built the new scene.
    int SubscribeSceneChanged(std::function<void(const std::string&, const std::string&)> f);
    void UnsubscribeSceneChanged(int token);

    // Objects.
    /// A new active root object in the active scene.
    Object* CreateObject(const std::string& name, Transform* parent = nullptr);
    /// Puts a built (detached) tree into the scene under parent (or as a root) and runs the
    /// creation callbacks of its active objects.
    Object* Attach(std::unique_ptr<Object> tree, Transform* parent = nullptr);
    /// Removes at the end of the frame (or after a delay in game time).
    void Destroy(Object* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    /// Keeps the object's root across scene loads.
    void KeepAcrossLoads(Object* object);
    bool SurvivesLoads(const Object* object) const;
    /// Roots that survive loads.
    const std::vector<std::unique_ptr<Object>>& KeptRoots() const { return kept_.Roots(); }

    // Look-ups over the active scene, then the kept objects (active objects only).
    Object* Find(std::string_view nameOrPath) const;
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindComponent() const {
        if (T* t = scene_->FindComponent<T>()) return t;
        return kept_.FindComponent<T>();
    }
    /// FindComponent, remembered while the layout is unchanged (see LayoutVersion): for the
    /// look-ups that run every frame.
    template <class T>
    T* FindComponentCached() const {
        static uint64_t seen = 0;
        static T* found = nullptr;
        if (seen != LayoutVersion()) {
            found = FindComponent<T>();
            seen = LayoutVersion();
        }
        return found;
    }
    template <class T>
    std::vector<T*> FindComponents() const {
        auto out = scene_->FindComponents<T>();
        for (T* t : kept_.FindComponents<T>()) out.push_back(t);
        return out;
    }

    // Content.
    const std::string& AssetDir() const { return config_.assetDir; }
    /// Path of a content file, e.g. AssetPath("templates", "Ring", ".json").
    std::string AssetPath(const std::string& folder, const std::string& name, const std::string& ext) const;
    /// A template by name (cached after the first load); throws DataError when the name is not a
    /// content name or the file is missing or not JSON. Broken content inside shows when it is built.
    const class Template& LoadTemplate(const std::string& name);
    /// The cap on objects per load in force.
    int MaxObjectsPerLoad() const;
    /// A copy of a template at a world position and rotation, under parent (or as a root).
    Object* Instantiate(const std::string& templateName, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);
    /// A text resource ("" and an error in the log when missing).
    std::string LoadText(const std::string& name);

    // Delayed calls, repeating calls, routines (Component's methods forward here).
    void Invoke(Component& c, std::string_view method, float delay, float interval);
    void CancelInvoke(Component& c, std::string_view method);
    void CancelAllInvokes(Component& c);
    bool IsInvoking(const Component& c, std::string_view method) const;
    uint64_t StartRoutine(Component& owner, Routine routine);
    void StopRoutine(uint64_t id);
    void StopAllRoutines(Component& owner);
    /// What waits to run (tests comparing one state with another): the live delayed and
    /// repeating calls in due order (method "(removal)" for a delayed Destroy), then the
    /// waiting routines (method "(routine)").
    struct Pending {
        const Component* target;  ///< null for the removal of an object
        const Object* object;     ///< the object to remove, for such a removal
        std::string method;
        double due;
    };
    std::vector<Pending> PendingCalls() const;

    /// Internal: the life cycle of components (used by Object).
    void RefreshComponent(Component& c);
    void RefreshTree(Object& o);

private:
    struct Timer {
        double due = 0;
        uint64_t seq = 0;
        Handle<Component> target;
        std::string method;
        float interval = 0;  ///< 0: one-shot; < 0: every frame
        bool cancelled = false;
        bool removal = false;         ///< a delayed Destroy
        Handle<Object> removeObject;  ///< for a delayed Destroy of an object
    };
    struct RoutineEntry {
        uint64_t id;
        Routine::Handle handle;
        Handle<Component> owner;
        uint64_t startedFrame;
    };

    void RunFirstFrameCalls();
    void RunPhysicsStep();
    void RunTimers();
    void RunRoutines();
    void FlushRemovals();
    void DoSceneLoad(const std::string& name);
    /// DoSceneLoad's reload in place; false (nothing changed) when it cannot be done.
    bool ReloadSceneInPlace(const std::string& path);

    /// After a load: what the next reload in place starts from.
    void RememberLoad(std::shared_ptr<const nlohmann::json> doc, const std::vector<Object*>& roots);
    void MarkForRemoval(Object& o);
    void DestroyTreeNow(std::unique_ptr<Object> tree);
    void RunRemovalCallbacks(Object& o);
    void RemoveComponentNow(Component& c);
    void Register(Component& c);
    void KillRoutinesOf(const Component& c);
    void DropRoutine(RoutineEntry& r);
    void CompactLists();

    Config config_;
    /// Tells engines apart over a process's life (FindSystem's memory), never 0.
    uint64_t serial_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unique_ptr<Scene> scene_;
    Scene kept_{"DontUnload", -1};
    std::vector<std::string> sceneList_;
    std::string pendingLoad_;
    bool loadRequested_ = false;
    bool reloadInPlace_ = true;
    /// The document the active scene was built from and the roots it built, in its order.
    std::shared_ptr<const nlohmann::json> loadedDoc_;
    std::vector<Handle<Object>> loadedRoots_;
    LoadFigures lastLoad_;
    std::vector<std::pair<int, std::function<void(const std::string&, const std::string&)>>> sceneChanged_;
    int nextSubscription_ = 1;

    Input input_;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
    float timeScale_ = 1;
    uint64_t frameCount_ = 0;
    bool inPhysicsStep_ = false;
    bool quitRequested_ = false;
    bool drawn_ = true;

    std::vector<Component*> frameList_, physicsList_, lateList_;
    std::vector<Component*> firstFrameQueue_;
    bool listsDirty_ = false;

    std::vector<Timer> timers_;  ///< a heap on (due, seq)
    uint64_t timerSeq_ = 0;
    Timer* runningTimer_ = nullptr;
    std::vector<RoutineEntry> routines_;
    uint64_t nextRoutineId_ = 1;
    /// The routine being resumed: stopping it from inside itself (its object deactivated by its
    /// own step) may not free its frame while it runs, so that waits until it suspends.
    Routine::Handle resumingRoutine_{};
    bool resumingStopped_ = false;

    std::vector<Handle<Object>> removeObjects_;
    std::vector<Handle<Component>> removeComponents_;

    std::vector<std::pair<std::string, std::unique_ptr<class Template>>> templates_;
};

// Short forms for game code.
inline float DeltaTime() { return Engine::Get().DeltaTime(); }
inline float FixedStep() { return Engine::Get().FixedStep(); }
inline double GameTime() { return Engine::Get().Time(); }
inline float TimeScale() { return Engine::Get().TimeScale(); }
inline void SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
inline Input& GetInput() { return Engine::Get().GetInput(); }
inline void Destroy(Object* o, float delay = 0) { Engine::Get().Destroy(o, delay); }
inline void Destroy(Component* c, float delay = 0) { Engine::Get().Destroy(c, delay); }

}  // namespace sky
