/*
 * Builds game objects, takes in their components and carries active changes down the tree. An
 * object is effectively active only if its own flag and its parent's effective state are both on;
 * SetActive works that out and calls the world only when the result changes.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    // The Transform is wired by hand and not through Attach, so the world gets no
    // OnComponentAttached for it; the flags mark its Awake and Start as done.
    t->go_ = this;
    t->awoken_ = true;
    t->started_ = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Owner and storage are in place before the world hears of the component, so code run from
    // there can already reach its object.
    raw->go_ = this;
    components_.push_back(std::move(c));
    world_->OnComponentAttached(raw);
}

void GameObject::RefreshActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (Transform* child : transform_->children()) child->gameObject()->RefreshActive(activeInHierarchy_);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* parent = transform_->parent();
    bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
    bool now = active && parentActive;
    // Switching an object under an inactive parent changes only its own flag.
    if (now == activeInHierarchy_) return;
    if (now) {
        // The whole subtree's flags are refreshed before the world activates it.
        RefreshActive(parentActive);
        world_->ActivateTree(this);
    } else {
        world_->DeactivateTree(this);
    }
}

GameObject* GameObject::Create(const std::string& name) { return World::Current().CreateGameObject(name); }
GameObject* GameObject::Find(const std::string& name) { return World::Current().Find(name); }
GameObject* GameObject::FindWithTag(const std::string& tag) { return World::Current().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    return World::Current().FindGameObjectsWithTag(tag);
}

} // namespace engine
