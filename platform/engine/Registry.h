#pragma once
// Enabled components of one kind in one world, kept in a list so the renderer and mixer do not scan
// the scene every frame. Components add themselves in OnEnable and leave in OnDisable/OnDestroy; each
// world owns its own lists, so several worlds (tests) stay apart and nothing outlives its world.
#include <cstddef>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

template <class T>
class Registry final : public RegistryBase {
public:
    // The list of `world`, made on first use.
    static Registry& Of(World& world) {
        std::type_index key(typeid(T));
        if (RegistryBase* found = world.FindRegistry(key)) return static_cast<Registry&>(*found);
        return static_cast<Registry&>(world.AddRegistry(key, std::make_unique<Registry>()));
    }

    static void Add(T* c) {
        if (c->registryIndex_ >= 0) return;
        auto& v = Of(c->gameObject()->world()).items_;
        c->registryIndex_ = static_cast<int>(v.size());
        v.push_back(c);
    }
    static void Remove(T* c) {
        int i = c->registryIndex_;
        if (i < 0) return;
        auto& v = Of(c->gameObject()->world()).items_;
        T* last = v.back();
        v[static_cast<size_t>(i)] = last;
        last->registryIndex_ = i;
        v.pop_back();
        c->registryIndex_ = -1;
    }
    // Enabled components of `world`, in no particular order. A copy: callers may enable or disable
    // components of the kind while they walk it.
    static std::vector<T*> InWorld(const World& world) {
        const RegistryBase* found = world.FindRegistry(std::type_index(typeid(T)));
        return found ? static_cast<const Registry&>(*found).items_ : std::vector<T*>{};
    }

private:
    std::vector<T*> items_;
};

// Mix-in giving a component its slot in its world's Registry<T>.
template <class T>
class Registered {
    friend class Registry<T>;
    int registryIndex_ = -1;
};

} // namespace engine
