/*
 * Owns a set of game objects with their components and moves them through frames. Components
 * register themselves here when attached, pass through Awake, OnEnable and Start, then get their
 * per-frame hooks from Step. Step also drives systems, fixed steps, delayed calls, routines,
 * destruction and scene changes, in a set order. Work that would upset a walk in progress is
 * marked or queued first and carried out later: builds hold back Awake, destroys wait for their
 * due time, and memory is released in EraseDead. Raw component pointers in the frame lists stay
 * usable during a walk because of that last rule.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/engine/Debug.h"

namespace engine {
namespace {
// Worlds alive, oldest first; the current one is the newest unless another is stepping.
std::vector<World*>& Alive() {
    // A function-local static is built on first use, so a world created during static
    // initialisation finds the list ready.
    static std::vector<World*> alive;
    return alive;
}
World* g_current = nullptr;

// Compares addresses without reading through the pointer, so it may be asked about a world that
// has already been deleted.
bool IsAlive(const World* w) {
    auto& alive = Alive();
    return std::find(alive.begin(), alive.end(), w) != alive.end();
}

// Hooks run against their own world even when another one is newer.
class CurrentScope {
public:
    explicit CurrentScope(World* w) : saved_(g_current) { g_current = w; }
    // The saved world may have been destroyed while the hook ran. Falling back to the newest
    // living world, or null, keeps g_current from dangling.
    ~CurrentScope() { g_current = IsAlive(saved_) ? saved_ : (Alive().empty() ? nullptr : Alive().back()); }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    World* saved_;
};

// Frame times arrive as floats, so a due time reached by summing them can fall short by rounding.
constexpr double kDueSlack = 1e-4;
// The same for the fixed-step accumulator.
constexpr double kFixedStepSlack = 1e-7;
// Destruction whose OnDestroy makes more objects (drops, effects) is repeated at most this often.
constexpr int kMaxDestroyAllPasses = 16;
// Destruction that schedules more destruction due now is followed at most this far.
constexpr int kMaxDestroyRounds = 64;
// A background load climbs to this progress and waits there until it may activate.
constexpr float kLoadedProgress = 0.9f;

// Names what a builder threw, whatever it threw.
std::string Describe(std::exception_ptr e) {
    // An exception_ptr can only be inspected by throwing it again, so e must hold an exception;
    // callers pass std::current_exception() from inside a catch block.
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "an unknown error";
    }
}

// A failing component must not take the frame down with it.
template <class F>
void Guarded(const Component* c, const char* hook, F&& f) {
    // The error is logged and swallowed. Whatever the hook did before it threw stands, and the
    // caller goes on with the next component.
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string(hook) + " of '" + (c && c->gameObject() ? c->gameObject()->name : "?") +
                        "' failed: " + e.what());
    } catch (...) {
        Debug::LogError(std::string(hook) + " failed with an unknown error");
    }
}

// Scene loads by index and by name log the same error for a scene that is not registered.
bool SceneKnown(const World& w, int buildIndex) {
    if (w.HasScene(buildIndex)) return true;
    Debug::LogError("no scene with build index " + std::to_string(buildIndex));
    return false;
}
// Gives the build index, or a negative number after logging, so callers only have to test the
// sign.
int SceneNamed(const World& w, const std::string& name) {
    int index = w.SceneIndexOf(name);
    if (index < 0) Debug::LogError("no scene named '" + Debug::Echo(name) + "'");
    return index;
}

// Depth first, parents before children. Callers walk the copy it fills, so hooks may reparent or
// add objects without disturbing the walk.
void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectTree(child->gameObject(), out);
}
} // namespace

// A new world becomes the current one at once and stays so until a CurrentScope or a newer world
// changes it.
World::World() {
    Alive().push_back(this);
    g_current = this;
    layerNames[0] = "Default";
    layerNames[1] = "TransparentFX";
    layerNames[2] = "Ignore Raycast";
    layerNames[4] = "Water";
    layerNames[5] = "UI";
}

// Teardown runs from users to used: hooks first, while objects and systems are still there, then
// routines, calls, lists, objects, and systems last. The world leaves the alive list before scope
// ends, so the scope's destructor cannot restore this dying world as current.
World::~World() {
    CurrentScope scope(this); // restored once this world has left the living
    DestroyAll(false);
    // Covers routines that EraseDead did not end. A coroutine frame is not freed by dropping its
    // handle, so each one left is destroyed by hand.
    for (auto& slot : routines_)
        if (slot->handle) slot->handle.destroy();
    routines_.clear();
    invokes_.clear();
    // Components go while the systems they may talk to still exist.
    components_.clear();
    // The kind lists hold raw pointers, so they are emptied before the objects that own the
    // components go.
    for (KindList* list : kindOrder_) list->items.clear();
    objects_.clear();
    systemOrder_.clear();
    systems_.clear();
    auto& alive = Alive();
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}

World& World::Current() {
    if (g_current) return *g_current;
    // Game code outside any world is a programming error. Say so once, and give it an empty world
    // of its own rather than crash; nothing it does there reaches a real scene.
    static bool told = false;
    if (!told) {
        told = true;
        Debug::LogError("World::Current() called with no world alive; using an empty stand-in world");
    }
    static World* standIn = [] {
        World* w = new World(); // never destroyed: game code may hold on to it until exit
        Alive().erase(std::remove(Alive().begin(), Alive().end(), w), Alive().end());
        g_current = nullptr;
        return w;
    }();
    return *standIn;
}

bool World::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(const std::string& name) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, name)));
    GameObject* go = objects_.back().get();
    go->activeInHierarchy_ = true;
    ++hierarchyVersion_;
    return go;
}

std::vector<GameObject*> World::AllObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroying_) out.push_back(o.get());
    return out;
}

// The component enters the frame and kind lists even when its object is inactive; in that case
// Awaken is left to ActivateTree. Attaching inside a build only queues the wake-up.
void World::OnComponentAttached(Component* c) {
    components_.push_back(c);
    AddToKinds(c);
    tickingDirty_ = true;
    ++hierarchyVersion_;
    if (c->go_->activeInHierarchy()) Awaken(c);
}

// The predicate must match the kind, since it is stored and later used to sort in new components.
// The reference stays valid because the KindList lives on the heap, but its contents change as
// components attach and when EraseDead runs. Until then it can still hold components marked as
// destroying.
const std::vector<Component*>& World::KindItems(std::type_index kind, bool (*is)(const Component*)) const {
    auto it = kindLists_.find(kind);
    if (it != kindLists_.end()) return it->second->items;
    // First time this kind is asked for: one walk of the scene, then it is kept up to date.
    auto list = std::make_unique<KindList>();
    list->is = is;
    for (Component* c : components_)
        if (!c->destroying_ && is(c)) list->items.push_back(c);
    KindList* raw = list.get();
    // kindOrder_ is only appended to: ClassLists::checked is an index into it, so inserting or
    // reordering would make classes miss lists.
    kindOrder_.push_back(raw);
    kindLists_.emplace(kind, std::move(list));
    return raw->items;
}

// Caches, per concrete class, which kind lists its components belong to. With 3 lists in existence
// and checked at 1, only lists 1 and 2 are tested; the next component of the class tests none.
// Components that were there before a list was made came in through the walk in KindItems, so they
// are not added twice.
void World::AddToKinds(Component* c) {
    ClassLists& mine = classLists_[std::type_index(typeid(*c))];
    // Lists made since the last component of this class was added are tested once.
    for (; mine.checked < kindOrder_.size(); ++mine.checked)
        if (kindOrder_[mine.checked]->is(c)) mine.lists.push_back(kindOrder_[mine.checked]);
    for (KindList* list : mine.lists) list->items.push_back(c);
}

// Brings a component as far as its state allows and may be called repeatedly: the flags let Awake
// run once, and OnEnable once per enabling. During a build the component is queued instead, so its
// hooks see the finished hierarchy.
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
    CurrentScope scope(this);
    if (!c->awoken_) {
        // Set before the hook runs, so an Awake that leads back here does not run a second time.
        // The other flags below follow the same order.
        c->awoken_ = true;
        Guarded(c, "Awake", [c] { c->Awake(); });
    }
    // Awake may have disabled, deactivated or destroyed the component, so everything is checked
    // again before OnEnable.
    if (c->enabled_ && go->activeInHierarchy() && !c->enableCalled_ && !c->destroying_) {
        c->enableCalled_ = true;
        tickingDirty_ = true;
        ++hierarchyVersion_;
        Guarded(c, "OnEnable", [c] { c->OnEnable(); });
        // Start is put off to RunStarts. startQueued_ keeps a component that is switched off and
        // on again before then from being queued twice.
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            pendingStart_.push_back(c);
        }
    }
}

// Hands over the moved transforms in the order they queued, skipping those that no longer exist.
// Clearing queued_ lets the next change queue the transform again. Taking empties the list, so a
// second caller in the same frame sees only later moves.
void World::TakeMovedTransforms(std::vector<Transform*>& out) {
    out.clear();
    for (auto& ref : movedTransforms_)
        if (Transform* t = ref.get()) {
            t->queued_ = false;
            out.push_back(t);
        }
    movedTransforms_.clear();
}

void World::ActivateTree(GameObject* root) {
    ++hierarchyVersion_;
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* go : tree) {
        if (!go->activeInHierarchy()) continue;
        // Components may be added while we go; index loop on purpose.
        for (size_t i = 0; i < go->components_.size(); ++i) Awaken(go->components_[i].get());
    }
}

// Runs OnDisable only as the counterpart of an OnEnable that was called, so components that never
// got that far are left alone.
void World::DisableNow(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    tickingDirty_ = true;
    ++hierarchyVersion_;
    CurrentScope scope(this);
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

// Notes which objects were active, refreshes the flags, then disables the components of those that
// went from active to inactive. Objects that were already off get no second OnDisable.
void World::DeactivateTree(GameObject* root) {
    ++hierarchyVersion_;
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    std::vector<GameObject*> wasActive;
    for (GameObject* go : tree)
        if (go->activeInHierarchy_) wasActive.push_back(go);
    Transform* parent = root->transform()->parent();
    // A root without a parent counts as having an active one, so only its own setting decides.
    root->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
    for (GameObject* go : wasActive) {
        if (go->activeInHierarchy_) continue;
        // Routines remember this count from when they started. One started at 2 has ended once the
        // count is 3, even if the object is switched on again before the sweep.
        ++go->deactivations_; // its routines end; they are swept lazily
        for (size_t i = 0; i < go->components_.size(); ++i) DisableNow(go->components_[i].get());
    }
}

void World::BeginBuild() { ++buildDepth_; }

// Builds nest, and only the outermost end wakes what was queued. A call without a matching
// BeginBuild does nothing.
void World::EndBuild() {
    if (buildDepth_ == 0) return;
    if (--buildDepth_ > 0) return;
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    // The flags of the whole batch are cleared before any hook runs, because an Awake may open a
    // build of its own and queue into pendingAwake_ afresh.
    for (auto& ref : pending)
        if (Component* c = ref.get()) c->awakeQueued_ = false;
    for (auto& ref : pending)
        if (Component* c = ref.get()) Awaken(c);
}

// Only schedules: even with no delay the object lives on until ProcessDestroys, late in the frame.
// Delays count in scaled time and negative ones are treated as zero. Scheduling the same object
// twice is harmless, since DestroyNow ignores one already marked.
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
    // The root is marked rather than the object itself, because DestroyAll looks at roots only and
    // takes whole trees.
    if (obj) obj->transform()->root()->gameObject()->persistent_ = true;
}

// Returns the first match in creation order and passes over inactive objects. It walks every
// object, so the cost grows with the scene.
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

// Gives -1 for an unknown name. An empty name is refused, so it cannot match a layer that has
// none.
int World::NameToLayer(const std::string& name) const {
    for (int i = 0; i < kLayerCount; ++i)
        if (!name.empty() && layerNames[static_cast<size_t>(i)] == name) return i;
    return -1;
}

// Runs the hooks and unlinks the tree, but frees nothing; EraseDead does that later. The tree is
// collected up front because the hooks may alter the hierarchy.
void World::DestroyNow(GameObject* root) {
    if (root->destroying_) return;
    ++hierarchyVersion_;
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    if (root->activeInHierarchy_) {
        root->activeSelf_ = false; // so the deactivation pass reaches the whole tree
        DeactivateTree(root);
    }
    // Routines and delayed calls of destroying components are dropped lazily, so a big tree or a
    // scene unload is not quadratic in the number of them.
    for (GameObject* go : tree) go->destroying_ = true;
    for (GameObject* go : tree)
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            c->destroying_ = true;
            // OnDestroy is paired with Awake: a component that never woke, such as one from a
            // failed build, gets neither.
            if (c->awoken_ && !dynamic_cast<Transform*>(c)) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    // Only the root is cut from its parent. Links inside the tree can stay, as all of it is freed
    // together.
    if (Transform* parent = root->transform()->parent()) {
        auto& sib = parent->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), root->transform()), sib.end());
        root->transform()->parent_ = nullptr;
    }
    dirty_ = true; // EraseDead drops the components from the frame lists
}

// Works through roots, and DestroyNow takes their children along. With keepPersistent, a marked
// root keeps its whole tree. Each pass ends in EraseDead, so pointers to destroyed objects are
// invalid after this returns.
void World::DestroyAll(bool keepPersistent) {
    // OnDestroy may create objects (drops, effects); they go in a later pass.
    for (int pass = 0; pass < kMaxDestroyAllPasses; ++pass) {
        std::vector<GameObject*> roots;
        for (auto& o : objects_)
            if (!o->destroying_ && !o->transform()->parent() && !(keepPersistent && o->persistent_))
                roots.push_back(o.get());
        if (roots.empty()) break;
        for (GameObject* go : roots) DestroyNow(go);
        EraseDead();
    }
}

void World::DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    ++hierarchyVersion_;
    DisableNow(c);
    c->destroying_ = true;
    if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    auto& list = c->go_->components_;
    for (auto i = list.begin(); i != list.end(); ++i)
        if (i->get() == c) {
            // The frame and kind lists still hold raw pointers to the component, so ownership
            // moves to the graveyard until EraseDead has cleaned them.
            graveyard_.push_back(std::move(*i)); // kept until compaction drops it from the frame lists
            list.erase(i);
            break;
        }
    dirty_ = true;
}

// Runs what is due in rounds. With the slack, a destroy due at 10.5 is taken when the clock reads
// 10.49995. Anything still due after the last round waits for the next frame.
void World::ProcessDestroys(bool) {
    // Destruction may schedule more destruction; go until nothing due is left.
    for (int guard = 0; guard < kMaxDestroyRounds; ++guard) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : destroys_) (d.due <= time.time + kDueSlack ? due : later).push_back(d);
        // Put back before any hook runs, so destroys scheduled by OnDestroy land in the new list
        // and are seen in the next round.
        destroys_ = std::move(later);
        if (due.empty()) break;
        for (auto& d : due) {
            // The target may have been deleted since it was scheduled. The raw go and comp
            // pointers may only be used once this reference is known to be live.
            if (!d.target) continue;
            if (d.go) DestroyNow(d.go);
            else if (d.comp) DestroyComponentNow(d.comp);
        }
        EraseDead();
    }
}

// The one place where objects and components are freed during play. Order matters: routines end
// first, then every raw-pointer list is cleaned, and only then does the memory go. It does nothing
// unless something was destroyed since the last call.
void World::EraseDead() {
    if (!dirty_) return;
    dirty_ = false;
    ++hierarchyVersion_;
    // Routines end before their owners are deleted.
    for (auto& s : routines_)
        if (s->handle && Ended(*s)) EndSlot(*s);
    auto gone = [](Component* c) { return c->destroying_; };
    components_.erase(std::remove_if(components_.begin(), components_.end(), gone), components_.end());
    for (KindList* list : kindOrder_)
        list->items.erase(std::remove_if(list->items.begin(), list->items.end(), gone), list->items.end());
    tickingDirty_ = true;
    // Dead objects are moved out first, so objects_ is already compact and free of null entries
    // when their destructors run.
    std::vector<std::unique_ptr<GameObject>> dead;
    for (auto& o : objects_)
        if (o->destroying_) dead.push_back(std::move(o));
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    dead.clear(); // ownership is flat; the hierarchy is links only
    graveyard_.clear();
}

// ---------------------------------------------------------------- templates

void World::RegisterTemplate(const std::string& name, TemplateBuilder builder) { templates_[name] = std::move(builder); }

bool World::HasTemplate(const std::string& name) const { return templates_.count(name) > 0; }

// Builds an object from a registered template. Hooks wait for EndBuild, so Awake already sees the
// parent. Returns null if the template is unknown, throws, or itself returns null.
GameObject* World::Instantiate(const std::string& name, Transform* parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        Debug::LogError("no template named '" + Debug::Echo(name) + "'");
        return nullptr;
    }
    TemplateBuilder builder = it->second; // the builder may register templates
    // Objects are appended, so after a failure everything from this index on was made by the
    // builder.
    const size_t firstNew = objects_.size();
    BeginBuild();
    GameObject* go = nullptr;
    try {
        go = builder(*this);
    } catch (...) {
        Debug::LogError("template '" + Debug::Echo(name) + "' failed: " + Describe(std::current_exception()));
        // Nothing half-built stays behind: remove what this builder made.
        std::vector<GameObject*> made;
        for (size_t i = firstNew; i < objects_.size(); ++i) made.push_back(objects_[i].get());
        for (GameObject* o : made) {
            Transform* p = o->transform()->parent();
            // Only the tops of the new trees are destroyed. If the builder made a body with a
            // wheel under it, destroying the body takes the wheel too.
            bool newRoot = !p || std::find(made.begin(), made.end(), p->gameObject()) == made.end();
            if (newRoot) DestroyNow(o);
        }
        go = nullptr;
    }
    if (go) {
        go->templateName = name;
        if (parent) go->transform()->SetParent(parent, false);
    }
    EndBuild();
    return go;
}

// The outer build keeps the inner Instantiate from waking anything, so Awake runs with the final
// position and rotation in place.
GameObject* World::Instantiate(const std::string& name, Vector3 position, Quaternion rotation, Transform* parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        Debug::LogError("no template named '" + Debug::Echo(name) + "'");
        return nullptr;
    }
    BeginBuild();
    GameObject* go = Instantiate(name, parent);
    if (go) go->transform()->SetPositionAndRotation(position, rotation);
    EndBuild();
    return go;
}

// Builds a fresh object from the original's template; changes made to the original since it was
// built are not carried over.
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
    // Index and name must both stay unique, so one call can replace two scenes: registering 2
    // "Farm" drops both an existing 2 "Town" and 5 "Farm".
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                 [&](const SceneEntry& s) { return s.buildIndex == buildIndex || s.name == name; }),
                  scenes_.end());
    scenes_.push_back({buildIndex, name, std::move(builder)});
}

bool World::HasScene(const std::string& name) const { return SceneIndexOf(name) >= 0; }

std::vector<std::pair<int, std::string>> World::SceneList() const {
    std::vector<std::pair<int, std::string>> out;
    for (auto& s : scenes_) out.emplace_back(s.buildIndex, s.name);
    std::sort(out.begin(), out.end());
    return out;
}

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

// Only records the wish; Step switches near the end of the frame. If called several times in one
// frame, the last scene wins.
bool World::LoadScene(int buildIndex) {
    if (!SceneKnown(*this, buildIndex)) return false;
    pendingScene_ = buildIndex;
    return true;
}

bool World::LoadScene(const std::string& name) {
    int index = SceneNamed(*this, name);
    return index >= 0 && LoadScene(index);
}

// One load is tracked at a time: a new call restarts the frame count and takes over the target.
// The replaced operation stops progressing and is marked done when the newer one activates. The
// world owns the returned operation, so callers must not delete it.
AsyncOperation* World::LoadSceneAsync(int buildIndex) {
    if (!SceneKnown(*this, buildIndex)) return nullptr;
    asyncOps_.push_back(std::make_unique<AsyncOperation>());
    asyncPending_ = true;
    asyncScene_ = buildIndex;
    asyncFrames_ = 0;
    return asyncOps_.back().get();
}

AsyncOperation* World::LoadSceneAsync(const std::string& name) {
    int index = SceneNamed(*this, name);
    return index >= 0 ? LoadSceneAsync(index) : nullptr;
}

// Systems hear of the unload while the old objects still exist; then all but persistent trees go,
// and the builder runs. An unknown index leaves the present scene untouched.
void World::SwitchScene(int buildIndex) {
    const SceneEntry* entry = nullptr;
    for (auto& s : scenes_)
        if (s.buildIndex == buildIndex) entry = &s;
    if (!entry) return;
    for (WorldSystem* s : systemOrder_) s->OnSceneUnload();
    DestroyAll(true);
    // Drops timed destroys whose targets went with the old scene; those for persistent objects
    // keep running.
    destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(), [](const PendingDestroy& d) { return !d.target; }),
                    destroys_.end());
    activeScene_ = {entry->buildIndex, entry->name};
    SceneBuilder builder = entry->builder; // the builder may register scenes
    BeginBuild();
    try {
        builder(*this);
    } catch (...) {
        Debug::LogError("scene '" + activeScene_.name + "' failed to build: " + Describe(std::current_exception()));
        // Nothing half-built stays behind (a manager without its tractor): the scene is left empty.
        DestroyAll(true);
    }
    EndBuild();
}

// ---------------------------------------------------------------- delayed calls

void World::ScheduleInvoke(Component* owner, MethodKey key, std::function<void()> fn, float delay, float rate) {
    invokes_.push_back({Ref<Component>(owner), key, std::move(fn), time.time + std::max(0.f, delay), rate,
                        invokeOrder_++});
}

// Entries are marked, not erased, because RunInvokes may be walking them by index. A null key
// cancels all the owner's calls.
void World::CancelInvoke(const Component* owner, const MethodKey* key) {
    for (auto& e : invokes_)
        if (e.owner.get() == owner && (!key || e.key == *key)) e.cancelled = true;
}

bool World::IsInvoking(const Component* owner, const MethodKey* key) const {
    if (!owner || owner->destroying_) return false;
    for (auto& e : invokes_)
        if (!e.cancelled && e.owner.get() == owner && (!key || e.key == *key)) return true;
    return false;
}

// Collects what is due, sorts it by due time and then by order of scheduling, and runs it. Each
// entry runs at most once per frame, so a repeating call that fell behind catches up one frame at
// a time.
void World::RunInvokes() {
    // Calls may schedule more; entries are only appended until the sweep below, so indices hold.
    struct Due {
        double when;
        std::uint64_t order;
        size_t index;
        bool operator<(const Due& o) const { return when != o.when ? when < o.when : order < o.order; }
    };
    std::vector<Due> due;
    for (size_t i = 0; i < invokes_.size(); ++i) {
        const InvokeEntry& e = invokes_[i];
        if (!e.cancelled && e.owner && !e.owner->destroying_ && e.due <= time.time + kDueSlack)
            due.push_back({e.due, e.order, i});
    }
    std::sort(due.begin(), due.end());
    for (const Due& d : due) {
        InvokeEntry& e = invokes_[d.index];
        // An earlier call in this same pass may have cancelled this one or destroyed its owner.
        if (e.cancelled || !e.owner || e.owner->destroying_) continue;
        // The function is copied and the entry updated before the call, because a call that
        // schedules another can make invokes_ grow and leave e dangling.
        auto fn = e.fn;
        Component* owner = e.owner.get();
        if (e.rate > 0.f) {
            // Counted from the due time rather than the present, so late frames cause no drift:
            // due at 2.0 with rate 0.5 gives 2.5, even if it ran at 2.1.
            e.due += e.rate;
        } else {
            e.cancelled = true;
        }
        Guarded(owner, "delayed call", fn);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled || !e.owner || e.owner->destroying_; }),
                   invokes_.end());
}

// ---------------------------------------------------------------- routines

Coroutine World::StartCoroutine(Component* owner, Routine routine) {
    // Release passes ownership of the coroutine frame to this function, so every path must store
    // or destroy the handle.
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
    // Ties the routine to the current stretch of activity; Ended compares it with the object's
    // count.
    slot->epoch = owner->go_->deactivations_;
    slot->handle = h;
    RoutineSlot* raw = slot.get();
    routines_.push_back(std::move(slot));
    Coroutine c{raw->id};
    CurrentScope scope(this); // waits read this world's clock
    // While this is above zero no slot is swept, so raw stays valid even if the routine steps the
    // world. The routine runs up to its first wait before the caller gets its handle back.
    ++iteratingRoutines_;
    ResumeSlot(*raw);
    --iteratingRoutines_;
    return c;
}

// Runs the routine to its next wait. The running flag makes a stop from inside the routine only
// mark the slot, since a coroutine frame must not be destroyed while executing; the check at the
// end then frees it.
void World::ResumeSlot(RoutineSlot& slot) {
    if (!slot.handle || slot.stopped) return;
    slot.running = true;
    slot.handle.promise().wait = {};
    slot.handle.resume();
    slot.running = false;
    if (slot.handle.done() || slot.stopped || Ended(slot)) EndSlot(slot);
}

// A routine ends when its owner is gone, is being destroyed, or its object has been deactivated
// since the start. Disabling just the component does not end it.
bool World::Ended(const RoutineSlot& slot) const {
    const Component* o = slot.owner.get();
    return !o || o->destroying_ || o->go_->deactivations_ != slot.epoch;
}

// A running routine is only marked; it is freed once it next suspends.
void World::EndSlot(RoutineSlot& slot) {
    slot.stopped = true;
    if (slot.handle && !slot.running) {
        slot.handle.destroy();
        // An empty handle is what the sweep in ResumeRoutines looks for, and it keeps the frame
        // from being destroyed twice.
        slot.handle = {};
    }
}

void World::StopCoroutine(Coroutine c) {
    if (!c) return;
    for (auto& s : routines_)
        if (s->id == c.id && s->handle) EndSlot(*s);
}

void World::StopCoroutines(const Component* owner) {
    for (auto& s : routines_)
        if (s->handle && s->owner.get() == owner) EndSlot(*s);
}

// Also ends routines whose owner no longer exists, as their object can no longer be asked for.
void World::StopCoroutinesOf(const GameObject* go) {
    for (auto& s : routines_)
        if (s->handle) {
            Component* owner = s->owner.get();
            if (!owner || owner->go_ == go) EndSlot(*s);
        }
}

// The fixed phase resumes only routines waiting for a fixed step; any other phase handles the
// remaining kinds. Slots are erased only when the outermost pass finishes, so indices hold if a
// routine steps the world.
void World::ResumeRoutines(RoutineWait::Kind phase) {
    ++iteratingRoutines_;
    // New routines started while we go are not resumed in this pass.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineSlot* slot = routines_[i].get();
        if (!slot->handle || slot->stopped || slot->running) continue;
        if (Ended(*slot)) {
            EndSlot(*slot);
            continue;
        }
        const RoutineWait& w = slot->handle.promise().wait;
        bool ready = false;
        // A routine that suspended in frame 7 resumes in frame 8 at the earliest, even if its time
        // has already come.
        bool earlierFrame = w.frameSuspended < time.frameCount;
        if (phase == RoutineWait::Kind::FixedUpdate) {
            ready = w.kind == RoutineWait::Kind::FixedUpdate;
        } else {
            switch (w.kind) {
            case RoutineWait::Kind::NextFrame: ready = earlierFrame; break;
            case RoutineWait::Kind::Seconds: ready = earlierFrame && time.time + kDueSlack >= w.resumeAt; break;
            case RoutineWait::Kind::Realtime: ready = earlierFrame && time.unscaledTime + kDueSlack >= w.resumeAt; break;
            case RoutineWait::Kind::Until: {
                bool ok = false;
                // ok stays false if the condition throws, so the routine keeps waiting and the
                // condition is asked again in the next pass.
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
    // Slots may be removed only when no pass or starting routine is still using them.
    if (iteratingRoutines_ == 0)
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->handle; }),
                        routines_.end());
}

// ---------------------------------------------------------------- frames

void World::RunStarts() {
    // The list may grow while it is walked, so a component enabled by another's Start gets its own
    // Start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c) continue;
        c->startQueued_ = false;
        // One disabled before its turn is skipped. Its queued flag is already cleared, so enabling
        // it later queues it again.
        if (c->started_ || c->destroying_ || !c->enableCalled_) continue;
        c->started_ = true;
        Guarded(c, "Start", [c] { c->Start(); });
    }
    pendingStart_.clear();
}

// Rebuilds the walk list from the enabled components that still have at least one hook in use.
// Those not yet started are kept, and Tick checks for that.
void World::RefreshTicking() {
    tickingDirty_ = false;
    ticking_.clear();
    for (Component* c : components_)
        if (c && !c->destroying_ && c->enableCalled_ && (c->idleHooks_ & Component::kIdleAll) != Component::kIdleAll)
            ticking_.push_back(c);
}

template <class F>
void World::Tick(unsigned char idleBit, const char* hook, F&& call) {
    if (tickingDirty_) RefreshTicking();
    // Components that change in a hook change the list for the next walk, never this one.
    const std::vector<Component*> walk = ticking_;
    for (Component* c : walk) {
        // State is read at the moment of the call, so a component disabled or destroyed by an
        // earlier one in this walk is skipped. Its memory is still there, since freeing waits for
        // EraseDead.
        if (c->destroying_ || !c->started_ || !c->enableCalled_ || (c->idleHooks_ & idleBit)) continue;
        Guarded(c, hook, [c, &call] { call(c); });
        if ((c->idleHooks_ & Component::kIdleAll) == Component::kIdleAll) tickingDirty_ = true;
    }
}

// Runs one frame: clocks, starts, fixed steps, Update, delayed calls, routines, LateUpdate,
// rendering, destruction, scene change. Objects destroyed during Update are therefore still there
// for LateUpdate and rendering.
void World::Step(float dt) {
    CurrentScope scope(this); // a world stepped inside another's frame hands the current back after
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f; // a broken frame timer must not poison every clock
    time.frameCount++;
    time.unscaledDeltaTime = dt;
    // Unscaled time takes the whole dt; the time scale and the cap below touch only the scaled
    // clock.
    time.unscaledTime += dt;
    if (services.clock) services.clock->OnFrame(dt);
    // The cap is on scaled time, so fast-forward cannot run away with fixed steps either.
    float scaled = std::min(dt * time.timeScale, time.maximumDeltaTime);
    if (!std::isfinite(scaled) || scaled < 0.f) scaled = 0.f;
    time.deltaTime = scaled;
    time.time += scaled;

    for (WorldSystem* s : systemOrder_) s->OnFrameBegin();
    RunStarts();

    // The remainder carries over between frames. With 0.05 s added to an empty accumulator and
    // steps of 0.02 s, two steps run and 0.01 s is left for later.
    fixedAccumulator_ += scaled;
    while (fixedAccumulator_ + kFixedStepSlack >= time.fixedDeltaTime && time.fixedDeltaTime > 0.f) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        time.inFixedStep = true;
        // Hooks that read deltaTime inside a fixed step get the step length; the frame's own value
        // is put back after the loop.
        time.deltaTime = time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        RunStarts();
        Tick(Component::kIdleFixedUpdate, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        for (WorldSystem* s : systemOrder_) s->OnFixedStep(time.fixedDeltaTime);
        ResumeRoutines(RoutineWait::Kind::FixedUpdate);
        time.inFixedStep = false;
    }
    time.deltaTime = scaled;

    // Components enabled during the fixed steps get their Start here, in time for this frame's
    // Update.
    RunStarts();
    Tick(Component::kIdleUpdate, "Update", [](Component* c) { c->Update(); });
    RunInvokes();
    ResumeRoutines(RoutineWait::Kind::NextFrame);
    for (WorldSystem* s : systemOrder_) s->OnPresentBegin();
    Tick(Component::kIdleLateUpdate, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    for (WorldSystem* s : systemOrder_) s->OnRender();
    for (WorldSystem* s : systemOrder_) s->OnPresentEnd();

    ProcessDestroys(true);
    if (asyncPending_) {
        AsyncOperation& op = *asyncOps_.back();
        ++asyncFrames_;
        // With asyncLoadFrames at 2, progress is 0.45 after one frame and 0.9 after two. The lower
        // bound of 1 prevents a division by zero.
        float p = kLoadedProgress * static_cast<float>(asyncFrames_) / static_cast<float>(std::max(1, asyncLoadFrames));
        op.progress = std::min(kLoadedProgress, p);
        if (op.progress >= kLoadedProgress && op.allowSceneActivation) {
            // An activating background load overrides a plain LoadScene asked for in the same
            // frame.
            pendingScene_ = -1;
            // Cleared before the switch, so a load started by the new scene's own code is not
            // wiped out.
            asyncPending_ = false;
            const size_t ending = asyncOps_.size(); // the new scene may start a load of its own
            SwitchScene(asyncScene_);
            // Loads this one replaced end with it.
            for (size_t i = 0; i < ending; ++i)
                if (!asyncOps_[i]->isDone) {
                    asyncOps_[i]->progress = 1.f;
                    asyncOps_[i]->isDone = true;
                }
        }
    }
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Reset first, so a LoadScene called while the new scene is being built is kept for the
        // next frame.
        pendingScene_ = -1;
        SwitchScene(index);
    }
    for (WorldSystem* s : systemOrder_) s->OnFrameEnd();
    EraseDead();
}

// Steps in frames of fixed length until the unscaled clock has moved on by the given seconds, so a
// time scale of zero cannot stall it. The last frame may overshoot: 1 s in frames of 0.4 s takes
// three steps. A quit request ends it early.
void World::StepSeconds(double seconds, float dt) {
    if (!std::isfinite(dt) || dt <= 0.f || !std::isfinite(seconds)) {
        // Time would never reach the end: refuse rather than hang.
        Debug::LogError("cannot step " + std::to_string(seconds) + " s in frames of " + std::to_string(dt) + " s");
        return;
    }
    // The small margin keeps rounding in the summed clock from adding one frame too many.
    double end = time.unscaledTime + seconds - 1e-9;
    while (time.unscaledTime < end && !quitRequested) Step(dt);
}

} // namespace engine

namespace engine {

// Passes the address to the handler in the current world's services; without one it is only
// written to the log.
void Application::OpenURL(const std::string& url) {
    World& w = World::Current();
    if (w.services.openURL) w.services.openURL(url);
    else Debug::Log("open URL " + url);
}

} // namespace engine
