#pragma once
// Enabled components of one kind, kept in a list so the renderer and mixer do not scan the scene
// every frame. Components add themselves in OnEnable and leave in OnDisable/OnDestroy; a world
// filter keeps several worlds (tests) apart.
#include <cstddef>
#include <vector>

#include "platform/engine/GameObject.h"

namespace engine {

template <class T>
class Registry {
public:
    static void Add(T* c) {
        if (c->registryIndex_ >= 0) return;
        c->registryIndex_ = static_cast<int>(items().size());
        items().push_back(c);
    }
    static void Remove(T* c) {
        int i = c->registryIndex_;
        if (i < 0) return;
        auto& v = items();
        T* last = v.back();
        v[static_cast<size_t>(i)] = last;
        last->registryIndex_ = i;
        v.pop_back();
        c->registryIndex_ = -1;
    }
    // Enabled components of `world`, in no particular order.
    static std::vector<T*> InWorld(const World& world) {
        std::vector<T*> out;
        for (T* c : items())
            if (&c->gameObject()->world() == &world) out.push_back(c);
        return out;
    }
    static const std::vector<T*>& All() { return items(); }

private:
    static std::vector<T*>& items() {
        static std::vector<T*> v;
        return v;
    }
};

// Mix-in giving a component its slot in Registry<T>.
template <class T>
class Registered {
    friend class Registry<T>;
    int registryIndex_ = -1;
};

} // namespace engine
