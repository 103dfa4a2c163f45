#include "platform/engine/World.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Debug.h"

namespace engine {
namespace {
World* g_current = nullptr;

// A failing component must not take the frame down with it.
template <class F>
void Guarded(const Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string(hook) + " of '" + (c && c->gameObject() ? c->gameObject()->name : "?") +
                        "' failed: " + e.what());
    } catch (...) {
        Debug::LogError(std::string(hook) + " failed with an unknown error");
    }
}

void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectTree(child->gameObject(), out);
}
} // namespace

World::World() : previous_(g_current) {
    g_current = this;
    layerNames[0] = "Default";
    layerNames[1] = "TransparentFX";
    layerNames[2] = "Ignore Raycast";
    layerNames[4] = "Water";
    layerNames[5] = "UI";
}

World::~World() {
    g_current = this;
    for (auto& obj : objects_)
        if (obj && !obj->destroying_ && !obj->transform()->parent()) DestroyNow(obj.get());
    EraseDead();
    for (auto& slot : routines_)
        if (slot->handle) slot->handle.destroy();
    routines_.clear();
    invokes_.clear();
    systemOrder_.clear();
    systems_.clear();
    g_current = previous_;
}

World& World::Current() {
    if (!g_current) {
        // Game code outside any world is a programming error; give it one rather than crash.
        static World fallback;
        return fallback;
    }
    return *g_current;
}

bool World::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(const std::string& name) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, name)));
    GameObject* go = objects_.back().get();
    go->activeInHierarchy_ = true;
    return go;
}

std::vector<GameObject*> World::AllObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroying_) out.push_back(o.get());
    return out;
}

void World::OnComponentAttached(Component* c) {
    components_.push_back(c);
    if (c->go_->activeInHierarchy()) Awaken(c);
}

void World::Awaken(Component* c) {
    if (c->destroying_) return;
    if (buildDepth_ > 0) {
        if (!c->awakeQueued_) {
            c->awakeQueued_ = true;
            pendingAwake_.push_back(c);
        }
        return;
    }
    GameObject* go = c->go_;
    if (!go->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        Guarded(c, "Awake", [c] { c->Awake(); });
    }
    if (c->enabled_ && go->activeInHierarchy() && !c->enableCalled_ && !c->destroying_) {
        c->enableCalled_ = true;
        Guarded(c, "OnEnable", [c] { c->OnEnable(); });
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            pendingStart_.push_back(c);
        }
    }
}

void World::ActivateTree(GameObject* root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* go : tree) {
        if (!go->activeInHierarchy()) continue;
        // Components may be added while we go; index loop on purpose.
        for (size_t i = 0; i < go->components_.size(); ++i) Awaken(go->components_[i].get());
    }
}

void World::DeactivateTree(GameObject* root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    std::vector<GameObject*> wasActive;
    for (GameObject* go : tree)
        if (go->activeInHierarchy_) wasActive.push_back(go);
    Transform* parent = root->transform()->parent();
    root->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
    for (GameObject* go : wasActive) {
        if (go->activeInHierarchy_) continue;
        StopCoroutinesOf(go);
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                Guarded(c, "OnDisable", [c] { c->OnDisable(); });
            }
        }
    }
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
    if (buildDepth_ == 0) return;
    if (--buildDepth_ > 0) return;
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (auto& ref : pending)
        if (Component* c = ref.get()) c->awakeQueued_ = false;
    for (auto& ref : pending)
        if (Component* c = ref.get()) Awaken(c);
}

void World::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroying_) return;
    destroys_.push_back({Ref<Object>(obj), obj, nullptr, time.time + std::max(0.f, delay)});
}

void World::Destroy(Component* c, float delay) {
    if (!c || c->destroying_) return;
    if (dynamic_cast<Transform*>(c)) {
        Debug::LogError("a Transform cannot be destroyed on its own; destroy its object");
        return;
    }
    destroys_.push_back({Ref<Object>(c), nullptr, c, time.time + std::max(0.f, delay)});
}

void World::DontDestroyOnLoad(GameObject* obj) {
    if (obj) obj->transform()->root()->gameObject()->persistent_ = true;
}

GameObject* World::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroying_ && o->activeInHierarchy_ && o->name == name) return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

int World::NameToLayer(const std::string& name) const {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && layerNames[static_cast<size_t>(i)] == name) return i;
    return -1;
}

void World::DestroyNow(GameObject* root) {
    if (root->destroying_) return;
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    if (root->activeInHierarchy_) {
        root->activeSelf_ = false; // so the deactivation pass reaches the whole tree
        DeactivateTree(root);
    }
    for (GameObject* go : tree) {
        go->destroying_ = true;
        StopCoroutinesOf(go);
    }
    for (GameObject* go : tree)
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            c->destroying_ = true;
            CancelInvoke(c, nullptr);
            if (c->awoken_ && !dynamic_cast<Transform*>(c)) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    if (Transform* parent = root->transform()->parent()) {
        auto& sib = parent->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), root->transform()), sib.end());
        root->transform()->parent_ = nullptr;
    }
    dirty_ = true; // EraseDead drops the components from the frame lists
}

void World::DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
    }
    c->destroying_ = true;
    StopCoroutines(c);
    CancelInvoke(c, nullptr);
    if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) *it = nullptr;
    auto& list = c->go_->components_;
    for (auto i = list.begin(); i != list.end(); ++i)
        if (i->get() == c) {
            list.erase(i);
            break;
        }
    dirty_ = true;
}

void World::ProcessDestroys(bool) {
    // Destruction may schedule more destruction; go until nothing due is left.
    for (int guard = 0; guard < 64; ++guard) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : destroys_) (d.due <= time.time + 1e-9 ? due : later).push_back(d);
        destroys_ = std::move(later);
        if (due.empty()) break;
        for (auto& d : due) {
            if (!d.target) continue;
            if (d.go) DestroyNow(d.go);
            else if (d.comp) DestroyComponentNow(d.comp);
        }
        EraseDead();
    }
}

void World::EraseDead() {
    if (!dirty_) return;
    dirty_ = false;
    // Components first: their objects are deleted below.
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [](Component* c) { return !c || c->destroying_; }),
                      components_.end());
    std::vector<std::unique_ptr<GameObject>> dead;
    for (auto& o : objects_)
        if (o->destroying_) dead.push_back(std::move(o));
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    dead.clear(); // ownership is flat; the hierarchy is links only
}

// ---------------------------------------------------------------- templates

void World::RegisterTemplate(const std::string& name, TemplateBuilder builder) { templates_[name] = std::move(builder); }

bool World::HasTemplate(const std::string& name) const { return templates_.count(name) > 0; }

GameObject* World::Instantiate(const std::string& name, Transform* parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        Debug::LogError("no template named '" + name + "'");
        return nullptr;
    }
    BeginBuild();
    GameObject* go = nullptr;
    try {
        go = it->second(*this);
    } catch (const std::exception& e) {
        Debug::LogError("template '" + name + "' failed: " + e.what());
    }
    if (go) {
        go->templateName = name;
        if (parent) go->transform()->SetParent(parent, false);
    }
    EndBuild();
    return go;
}

GameObject* World::Instantiate(const std::string& name, Vector3 position, Quaternion rotation, Transform* parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        Debug::LogError("no template named '" + name + "'");
        return nullptr;
    }
    BeginBuild();
    GameObject* go = Instantiate(name, parent);
    if (go) go->transform()->SetPositionAndRotation(position, rotation);
    EndBuild();
    return go;
}

GameObject* World::Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    if (!original) return nullptr;
    if (original->templateName.empty()) {
        Debug::LogError("'" + original->name + "' was not built from a template and cannot be copied");
        return nullptr;
    }
    return Instantiate(original->templateName, position, rotation, parent);
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(int buildIndex, const std::string& name, SceneBuilder builder) {
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                 [&](const SceneEntry& s) { return s.buildIndex == buildIndex || s.name == name; }),
                  scenes_.end());
    scenes_.push_back({buildIndex, name, std::move(builder)});
}

bool World::HasScene(const std::string& name) const { return SceneIndexOf(name) >= 0; }

bool World::HasScene(int buildIndex) const {
    for (auto& s : scenes_)
        if (s.buildIndex == buildIndex) return true;
    return false;
}

int World::SceneIndexOf(const std::string& name) const {
    for (auto& s : scenes_)
        if (s.name == name) return s.buildIndex;
    return -1;
}

bool World::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Debug::LogError("no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    pendingScene_ = buildIndex;
    return true;
}

bool World::LoadScene(const std::string& name) {
    int index = SceneIndexOf(name);
    if (index < 0) {
        Debug::LogError("no scene named '" + name + "'");
        return false;
    }
    return LoadScene(index);
}

AsyncOperation* World::LoadSceneAsync(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Debug::LogError("no scene with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    asyncOp_ = std::make_unique<AsyncOperation>();
    asyncScene_ = buildIndex;
    asyncFrames_ = 0;
    return asyncOp_.get();
}

AsyncOperation* World::LoadSceneAsync(const std::string& name) {
    int index = SceneIndexOf(name);
    if (index < 0) {
        Debug::LogError("no scene named '" + name + "'");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

void World::SwitchScene(int buildIndex) {
    const SceneEntry* entry = nullptr;
    for (auto& s : scenes_)
        if (s.buildIndex == buildIndex) entry = &s;
    if (!entry) return;
    for (WorldSystem* s : systemOrder_) s->OnSceneUnload();
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->destroying_ && !o->persistent_ && !o->transform()->parent()) roots.push_back(o.get());
    for (GameObject* go : roots) DestroyNow(go);
    EraseDead();
    destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(), [](const PendingDestroy& d) { return !d.target; }),
                    destroys_.end());
    activeScene_ = {entry->buildIndex, entry->name};
    SceneBuilder builder = entry->builder; // the builder may register scenes
    BeginBuild();
    try {
        builder(*this);
    } catch (const std::exception& e) {
        Debug::LogError("scene '" + activeScene_.name + "' failed to build: " + e.what());
    }
    EndBuild();
}

// ---------------------------------------------------------------- delayed calls

void World::ScheduleInvoke(Component* owner, MethodKey key, std::function<void()> fn, float delay, float rate) {
    invokes_.push_back({Ref<Component>(owner), key, std::move(fn), time.time + std::max(0.f, delay), rate,
                        invokeOrder_++});
}

void World::CancelInvoke(const Component* owner, const MethodKey* key) {
    for (auto& e : invokes_)
        if (e.owner.get() == owner && (!key || e.key == *key)) e.cancelled = true;
}

bool World::IsInvoking(const Component* owner, const MethodKey* key) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.owner.get() == owner && (!key || e.key == *key)) return true;
    return false;
}

void World::RunInvokes() {
    std::vector<std::pair<double, std::uint64_t>> due;
    for (auto& e : invokes_)
        if (!e.cancelled && e.owner && e.due <= time.time + 1e-9) due.push_back({e.due, e.order});
    std::sort(due.begin(), due.end());
    for (auto& [when, order] : due) {
        auto it = std::find_if(invokes_.begin(), invokes_.end(), [o = order](const InvokeEntry& e) { return e.order == o; });
        if (it == invokes_.end() || it->cancelled || !it->owner) continue;
        auto fn = it->fn;
        Component* owner = it->owner.get();
        if (it->rate > 0.f) {
            it->due += it->rate;
        } else {
            it->cancelled = true;
        }
        Guarded(owner, "delayed call", fn);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled || !e.owner; }),
                   invokes_.end());
}

// ---------------------------------------------------------------- routines

Coroutine World::StartCoroutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!owner || !owner->go_->activeInHierarchy() || owner->destroying_) {
        Debug::LogWarning("a routine cannot start on an inactive object");
        h.destroy();
        return {};
    }
    auto slot = std::make_unique<RoutineSlot>();
    slot->id = nextRoutineId_++;
    slot->owner = owner;
    slot->handle = h;
    RoutineSlot* raw = slot.get();
    routines_.push_back(std::move(slot));
    Coroutine c{raw->id};
    ++iteratingRoutines_;
    ResumeSlot(*raw);
    --iteratingRoutines_;
    return c;
}

void World::ResumeSlot(RoutineSlot& slot) {
    if (!slot.handle || slot.stopped) return;
    slot.running = true;
    slot.handle.promise().wait = {};
    slot.handle.resume();
    slot.running = false;
    if (slot.handle.done() || slot.stopped) {
        slot.handle.destroy();
        slot.handle = {};
        slot.stopped = true;
    }
}

void World::StopCoroutine(Coroutine c) {
    for (auto& s : routines_)
        if (s->id == c.id && s->handle) {
            s->stopped = true;
            if (!s->running) {
                s->handle.destroy();
                s->handle = {};
            }
        }
}

void World::StopCoroutines(const Component* owner) {
    for (auto& s : routines_)
        if (s->handle && s->owner.get() == owner) StopCoroutine({s->id});
}

void World::StopCoroutinesOf(const GameObject* go) {
    for (auto& s : routines_)
        if (s->handle) {
            Component* owner = s->owner.get();
            if (!owner || owner->go_ == go) StopCoroutine({s->id});
        }
}

void World::ResumeRoutines(RoutineWait::Kind phase) {
    ++iteratingRoutines_;
    // New routines started while we go are not resumed in this pass.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineSlot* slot = routines_[i].get();
        if (!slot->handle || slot->stopped || slot->running) continue;
        if (!slot->owner) {
            StopCoroutine({slot->id});
            continue;
        }
        const RoutineWait& w = slot->handle.promise().wait;
        bool ready = false;
        bool earlierFrame = w.frameSuspended < time.frameCount;
        if (phase == RoutineWait::Kind::FixedUpdate) {
            ready = w.kind == RoutineWait::Kind::FixedUpdate;
        } else {
            switch (w.kind) {
            case RoutineWait::Kind::NextFrame: ready = earlierFrame; break;
            case RoutineWait::Kind::Seconds: ready = earlierFrame && time.time + 1e-9 >= w.resumeAt; break;
            case RoutineWait::Kind::Realtime: ready = earlierFrame && time.unscaledTime + 1e-9 >= w.resumeAt; break;
            case RoutineWait::Kind::Until: {
                bool ok = false;
                Guarded(slot->owner.get(), "routine condition", [&] { ok = w.until && w.until(); });
                ready = earlierFrame && ok;
                break;
            }
            default: break;
            }
        }
        if (ready) ResumeSlot(*slot);
    }
    --iteratingRoutines_;
    if (iteratingRoutines_ == 0)
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->handle; }),
                        routines_.end());
}

// ---------------------------------------------------------------- frames

void World::RunStarts() {
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || c->destroying_ || !c->enableCalled_) continue;
        c->started_ = true;
        Guarded(c, "Start", [c] { c->Start(); });
    }
    pendingStart_.clear();
}

void World::Step(float dt) {
    World* outer = g_current;
    g_current = this;
    if (dt < 0.f) dt = 0.f;
    time.frameCount++;
    time.unscaledDeltaTime = dt;
    time.unscaledTime += dt;
    services.clock->OnFrame(dt);
    float scaled = std::min(dt, time.maximumDeltaTime) * time.timeScale;
    time.deltaTime = scaled;
    time.time += scaled;

    for (WorldSystem* s : systemOrder_) s->OnFrameBegin();
    RunStarts();

    fixedAccumulator_ += scaled;
    while (fixedAccumulator_ + 1e-7 >= time.fixedDeltaTime && time.fixedDeltaTime > 0.f) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        RunStarts();
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            if (c && c->started_ && c->enableCalled_) Guarded(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        }
        for (WorldSystem* s : systemOrder_) s->OnFixedStep(time.fixedDeltaTime);
        ResumeRoutines(RoutineWait::Kind::FixedUpdate);
        time.inFixedStep = false;
    }
    time.deltaTime = scaled;

    RunStarts();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enableCalled_) Guarded(c, "Update", [c] { c->Update(); });
    }
    RunInvokes();
    ResumeRoutines(RoutineWait::Kind::NextFrame);
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enableCalled_) Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
    for (WorldSystem* s : systemOrder_) s->OnRender();

    ProcessDestroys(true);
    if (asyncOp_ && !asyncOp_->isDone) {
        ++asyncFrames_;
        float p = 0.9f * static_cast<float>(asyncFrames_) / static_cast<float>(std::max(1, asyncLoadFrames));
        asyncOp_->progress = std::min(0.9f, p);
        if (asyncOp_->progress >= 0.9f && asyncOp_->allowSceneActivation) {
            pendingScene_ = -1;
            SwitchScene(asyncScene_);
            asyncOp_->progress = 1.f;
            asyncOp_->isDone = true;
        }
    }
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        pendingScene_ = -1;
        SwitchScene(index);
    }
    for (WorldSystem* s : systemOrder_) s->OnFrameEnd();
    EraseDead();
    g_current = outer ? outer : this;
}

void World::StepSeconds(double seconds, float dt) {
    double end = time.unscaledTime + seconds - 1e-9;
    while (time.unscaledTime < end && !quitRequested) Step(dt);
}

} // namespace engine
