/*
 * Combines the groups on an object and its ancestors in one upward walk shared by the three
 * queries. A callback that returns false ends the walk.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace engine {
namespace {
// Visits the enabled groups from the object upwards until one ignores its parents.
template <class F>
void ForEachGroup(const GameObject* go, F&& f) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            // Only noted here, so the other groups on this object still count before the walk
            // stops.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1.f;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        // Nested groups at 0.5 and 0.5 give 0.25.
        a *= Mathf::Clamp01(g.alpha);
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    bool ok = true;
    // The assigned value is also the result, so the first group that refuses ends the walk.
    ForEachGroup(go, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
    bool ok = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

} // namespace engine
