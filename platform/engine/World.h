#pragma once
// The world runs one scene at a time (plus objects kept across loads) and steps frames:
// input -> fixed steps (FixedUpdate, physics, events) -> Update -> due routines and delayed calls
// -> present begin -> LateUpdate -> render -> present end -> end-of-frame destruction and scene switch.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Services.h"

namespace engine {

// A subsystem that hooks into the frame (physics, rendering, input, audio).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void OnFrameBegin() {}
    virtual void OnFixedStep(float /*dt*/) {}
    // Around LateUpdate and render: what is drawn may differ from the simulation in between.
    virtual void OnPresentBegin() {}
    virtual void OnPresentEnd() {}
    virtual void OnRender() {}
    virtual void OnFrameEnd() {}
    // Before a scene's objects are destroyed for a load.
    virtual void OnSceneUnload() {}
};

// A per-world list of one kind of component (Registry<T>); the world owns it.
class RegistryBase {
public:
    virtual ~RegistryBase() = default;
};

struct TimeState {
    float deltaTime = 0;         // scaled; the fixed step inside FixedUpdate
    float unscaledDeltaTime = 0;
    double time = 0;             // scaled seconds since start
    double unscaledTime = 0;
    double fixedTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f; // cap on one frame's step, bounds fixed steps per frame
    std::uint64_t frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
};

struct SceneInfo {
    int buildIndex = -1;
    std::string name;
};

// Returned by LoadSceneAsync: progress climbs to 0.9 while loading and reaches 1 once activated.
class AsyncOperation {
public:
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
};

using SceneBuilder = std::function<void(World&)>;
using TemplateBuilder = std::function<GameObject*(World&)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to (the most recently created one still alive).
    static World& Current();
    static bool HasCurrent();

    // --- objects
    GameObject* CreateGameObject(const std::string& name);
    void Destroy(GameObject* obj, float delay = 0.f);
    void Destroy(Component* c, float delay = 0.f);
    void DontDestroyOnLoad(GameObject* obj);
    GameObject* Find(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    // Components of active objects (disabled ones included), in creation order. Each kind asked
    // for keeps a list of its components from then on, so a lookup walks only that kind.
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : OfKind<T>())
            if (!c->destroying_ && c->go_->activeInHierarchy()) return As<T>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : OfKind<T>())
            if (!c->destroying_ && c->go_->activeInHierarchy()) out.push_back(As<T>(c));
        return out;
    }
    // Counts changes to what the scene holds and how it hangs together: objects and components
    // added or destroyed, activation, enabling, parents and sibling order. Caches of the tree keep
    // what they found until it moves on.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    // The watched transforms (Transform::SetWatched) that changed since the last take, each once;
    // destroyed ones are left out. Taking empties the list.
    void TakeMovedTransforms(std::vector<Transform*>& out);
    // Every object alive, in creation order (inactive ones included).
    std::vector<GameObject*> AllObjects() const;

    // Creation steps of components added inside a build are held back until the build ends, so a
    // builder can set every reference first. Builds nest.
    void BeginBuild();
    void EndBuild();
    template <class F>
    void Build(F&& f) {
        BeginBuild();
        // Ends the build even when f throws, so later creation steps are not held back forever.
        struct Scope {
            World& w;
            ~Scope() { w.EndBuild(); }
        } scope{*this};
        f();
    }

    // --- templates
    void RegisterTemplate(const std::string& name, TemplateBuilder builder);
    bool HasTemplate(const std::string& name) const;
    GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr);
    // Another one of the template the original was built from.
    GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // --- scenes
    void RegisterScene(int buildIndex, const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    bool HasScene(int buildIndex) const;
    int SceneIndexOf(const std::string& name) const; // -1 when unknown
    // Every registered scene as (build index, name), in build-index order.
    std::vector<std::pair<int, std::string>> SceneList() const;
    // Loads at the end of the current frame; false for an unknown scene.
    bool LoadScene(int buildIndex);
    bool LoadScene(const std::string& name);
    // Loads over several frames; null for an unknown scene. The operation lives as long as the world;
    // one replaced by a later load completes when that load does.
    AsyncOperation* LoadSceneAsync(int buildIndex);
    AsyncOperation* LoadSceneAsync(const std::string& name);
    const SceneInfo& activeScene() const { return activeScene_; }
    int asyncLoadFrames = 8; // frames a background load takes before it can activate

    // --- frames
    // One frame of `dt` unscaled seconds.
    void Step(float dt);
    void StepFrames(int n, float dt) {
        for (int i = 0; i < n; ++i) Step(dt);
    }
    // Frames of `dt` until `seconds` of unscaled time have passed; refused when dt is not positive.
    void StepSeconds(double seconds, float dt);
    // How far this frame is into the next fixed step, 0..1 (what smoothed drawing blends by).
    float FixedStepFraction() const {
        if (!(time.fixedDeltaTime > 0.f)) return 0.f;
        return std::clamp(static_cast<float>(fixedAccumulator_ / time.fixedDeltaTime), 0.f, 1.f);
    }
    TimeState time;
    bool quitRequested = false;

    // --- systems and services
    template <class T>
    T* GetSystem() const {
        auto it = systems_.find(std::type_index(typeid(T)));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T, class... Args>
    T& GetOrAddSystem(Args&&... args) {
        if (T* s = GetSystem<T>()) return *s;
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        systemOrder_.push_back(raw);
        systems_.emplace(std::type_index(typeid(T)), std::move(owned));
        return *raw;
    }
    Services services;

    // Per-kind component lists (see Registry<T>); null until the kind first registers.
    RegistryBase* FindRegistry(std::type_index kind) const {
        auto it = registries_.find(kind);
        return it == registries_.end() ? nullptr : it->second.get();
    }
    RegistryBase& AddRegistry(std::type_index kind, std::unique_ptr<RegistryBase> list) {
        return *(registries_[kind] = std::move(list));
    }

    // Layer names (0..31) and lookups; scene data sets them.
    static constexpr int kLayerCount = 32;
    std::array<std::string, kLayerCount> layerNames{};
    int NameToLayer(const std::string& name) const;

    // --- used by components (not game code)
    void ScheduleInvoke(Component* owner, MethodKey key, std::function<void()> fn, float delay, float rate);
    void CancelInvoke(const Component* owner, const MethodKey* key);
    bool IsInvoking(const Component* owner, const MethodKey* key) const;
    Coroutine StartCoroutine(Component* owner, Routine routine);
    void StopCoroutine(Coroutine c);
    void StopCoroutines(const Component* owner);
    void StopCoroutinesOf(const GameObject* go);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct InvokeEntry {
        Ref<Component> owner;
        MethodKey key;
        std::function<void()> fn;
        double due;
        float rate;
        std::uint64_t order;
        bool cancelled = false;
    };
    struct RoutineSlot {
        std::uint64_t id;
        Ref<Component> owner;
        std::uint32_t epoch = 0; // the owner's object's deactivation count when it began
        Routine::Handle handle;
        bool stopped = false;
        bool running = false;
    };
    struct PendingDestroy {
        Ref<Object> target;
        GameObject* go = nullptr;
        Component* comp = nullptr;
        double due;
    };

    void Awaken(Component* c);       // Awake (once) and OnEnable as the component's state asks
    void ActivateTree(GameObject* go); // after an object became active in hierarchy
    void DeactivateTree(GameObject* go);
    void DisableNow(Component* c);     // OnDisable if OnEnable ran
    void RunStarts();
    void RunInvokes();
    void ResumeRoutines(RoutineWait::Kind phase);
    void ResumeSlot(RoutineSlot& slot);
    bool Ended(const RoutineSlot& slot) const; // owner gone or its object deactivated since
    void EndSlot(RoutineSlot& slot);
    void ProcessDestroys(bool endOfFrame);
    void DestroyNow(GameObject* go);
    void DestroyAll(bool keepPersistent); // every root, and what their OnDestroy makes
    void DestroyComponentNow(Component* c);
    void EraseDead();
    void SwitchScene(int buildIndex);
    void OnComponentAttached(Component* c);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_; // creation order; destroyed ones leave at compaction

    // Every component that is a T (for each T looked up so far), in creation order; destroyed
    // ones leave at compaction.
    struct KindList {
        bool (*is)(const Component*);
        std::vector<Component*> items;
    };
    // The lists a class of component belongs to; `checked` counts the lists it was tested against.
    struct ClassLists {
        std::vector<KindList*> lists;
        size_t checked = 0;
    };
    mutable std::unordered_map<std::type_index, std::unique_ptr<KindList>> kindLists_;
    mutable std::vector<KindList*> kindOrder_; // in the order they were first asked for
    mutable std::unordered_map<std::type_index, ClassLists> classLists_;
    const std::vector<Component*>& KindItems(std::type_index kind, bool (*is)(const Component*)) const;
    void AddToKinds(Component* c);
    template <class T>
    const std::vector<Component*>& OfKind() const {
        return KindItems(std::type_index(typeid(T)), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    }
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
        else return dynamic_cast<T*>(c); // an interface a component also implements
    }
    // The enabled components with a per-frame hook, in creation order: the frame walks these, not
    // every component of the scene. Rebuilt before a walk when something changed.
    std::vector<Component*> ticking_;
    bool tickingDirty_ = true;
    void RefreshTicking();
    template <class F>
    void Tick(unsigned char idleBit, const char* hook, F&& call);
    std::vector<std::unique_ptr<Component>> graveyard_; // destroyed components, deleted at compaction
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> pendingAwake_;
    int buildDepth_ = 0;
    bool dirty_ = false;
    std::uint64_t hierarchyVersion_ = 0;
    std::vector<Ref<Transform>> movedTransforms_;

    std::vector<InvokeEntry> invokes_;
    std::uint64_t invokeOrder_ = 0;
    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    int iteratingRoutines_ = 0;
    std::uint64_t nextRoutineId_ = 1;
    std::vector<PendingDestroy> destroys_;

    std::unordered_map<std::string, TemplateBuilder> templates_;
    struct SceneEntry {
        int buildIndex;
        std::string name;
        SceneBuilder builder;
    };
    std::vector<SceneEntry> scenes_;
    SceneInfo activeScene_;
    int pendingScene_ = -1;
    std::vector<std::unique_ptr<AsyncOperation>> asyncOps_; // the last one is the load in progress
    bool asyncPending_ = false;
    int asyncScene_ = -1;
    int asyncFrames_ = 0;
    double fixedAccumulator_ = 0;

    std::unordered_map<std::type_index, std::unique_ptr<WorldSystem>> systems_;
    std::vector<WorldSystem*> systemOrder_;
    std::unordered_map<std::type_index, std::unique_ptr<RegistryBase>> registries_;
};

// Time as game code reads it, from the current world.
struct Time {
    static float deltaTime() { return World::Current().time.deltaTime; }
    static float unscaledDeltaTime() { return World::Current().time.unscaledDeltaTime; }
    static float time() { return static_cast<float>(World::Current().time.time); }
    static float unscaledTime() { return static_cast<float>(World::Current().time.unscaledTime); }
    static float realtimeSinceStartup() { return unscaledTime(); }
    static float fixedDeltaTime() { return World::Current().time.fixedDeltaTime; }
    static float timeScale() { return World::Current().time.timeScale; }
    // Negative or non-numeric scales stop time; at most 100.
    static void SetTimeScale(float s) { World::Current().time.timeScale = s > 0.f ? std::min(s, 100.f) : 0.f; }
    static std::uint64_t frameCount() { return World::Current().time.frameCount; }
};

struct Application {
    static int targetFrameRate() { return World::Current().time.targetFrameRate; }
    static void SetTargetFrameRate(int fps) { World::Current().time.targetFrameRate = fps; }
    static void Quit() { World::Current().quitRequested = true; }
    // Hands the address to the machine's browser (services.openURL); without one it is logged.
    static void OpenURL(const std::string& url);
};

// Free functions in the game's usual spelling. Those given an object act on the object's own world.
inline void Destroy(GameObject* obj, float delay = 0.f) {
    if (obj) obj->world().Destroy(obj, delay);
}
inline void Destroy(Component* c, float delay = 0.f) {
    if (c && c->gameObject()) c->gameObject()->world().Destroy(c, delay);
}
inline void DontDestroyOnLoad(GameObject* obj) {
    if (obj) obj->world().DontDestroyOnLoad(obj);
}
template <class T>
T* FindObjectOfType() {
    return World::Current().FindObjectOfType<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType() {
    return World::Current().FindObjectsOfType<T>();
}
inline GameObject* Instantiate(const std::string& templateName, Vector3 p, Quaternion r, Transform* parent = nullptr) {
    return World::Current().Instantiate(templateName, p, r, parent);
}
inline GameObject* Instantiate(const GameObject* original, Vector3 p, Quaternion r, Transform* parent = nullptr) {
    return (original ? original->world() : World::Current()).Instantiate(original, p, r, parent);
}

} // namespace engine
