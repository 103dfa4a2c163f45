/*
 * Defines the scene object that owns its components and answers typed lookups on them. A lookup on
 * one object scans components_ in the order they were added; the child and parent forms repeat
 * that scan along the Transform links. Component's own lookup templates are defined here too and
 * forward to the owning object. Transform.h is included midway because the tree walks need its
 * full definition.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class Transform;
class World;

// A scene object: name, tag, layer, active flag, a Transform and components.
class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // The template this object was built from, so the game can instantiate "another one of these".
    std::string templateName;

    ~GameObject() override;

    World& world() const { return *world_; }
    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    // The effective state: this object's own flag combined with those of its ancestors.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }

    // An object has exactly one Transform; asking for another gives the one it has.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        if constexpr (std::is_same_v<T, Transform>) {
            return transform_;
        } else {
            auto c = std::make_unique<T>(std::forward<Args>(args)...);
            T* raw = c.get();
            // The world is told of the component before the caller gets the pointer, so fields the
            // caller sets on it come after that. The object keeps ownership; the returned pointer
            // is only borrowed.
            Attach(std::move(c));
            return raw;
        }
    }

    template <class T>
    T* GetComponent() const {
        // Components marked for destruction are skipped although they are still stored. The cast
        // also matches base classes, so asking for Component itself gives the Transform, which is
        // added first.
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        // No match gives an empty vector.
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // The raw list, which unlike the lookups also shows components being destroyed.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Creates an object in the current world.
    static GameObject* Create(const std::string& name);
    // Finds an active object by name in the current world.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class World;
    friend class Transform;
    friend class Component;

    // Private, so objects are made by World, a friend, and not by game code directly.
    GameObject(World& world, std::string name);
    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);

    World* world_;
    // Borrowed from components_, which owns the Transform as its first entry.
    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    // Starts false although activeSelf_ starts true, so a new object is not active in the scene
    // until this is refreshed.
    bool activeInHierarchy_ = false;
    bool persistent_ = false; // survives scene loads
    bool destroying_ = false;
    std::uint32_t deactivations_ = 0; // times it left the hierarchy; routines begun before then end
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine

#include "platform/engine/Transform.h"

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search for its whole branch, since its descendants are inactive
    // in the hierarchy as well.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    // Each child's branch is searched to the bottom before the next child, so a grandchild under
    // the first child wins over the second child.
    for (Transform* child : transform_->children())
        if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    // This object's matches come first, then each child's branch in child order.
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_->children())
        for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    // Starts at this object and not at its parent, and takes no notice of active flags.
    for (Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    // go_ must be set, so this works only once the component is attached.
    return go_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return go_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return go_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return go_->GetComponentsInChildren<T>(includeInactive);
}

} // namespace engine
