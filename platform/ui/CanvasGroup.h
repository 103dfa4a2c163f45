#pragma once
// Fades and locks a whole branch of the interface at once.
#include "platform/engine/Component.h"

namespace engine {

class GameObject;

class CanvasGroup final : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Groups further up no longer apply below this one.
    bool ignoreParentGroups = false;

    // Product of the alphas of the enabled groups at or above the object.
    static float EffectiveAlpha(const GameObject* go);
    // False when an enabled group at or above the object is not interactable.
    static bool AllowsInteraction(const GameObject* go);
    // False when an enabled group at or above the object does not block raycasts.
    static bool AllowsRaycasts(const GameObject* go);
};

} // namespace engine
