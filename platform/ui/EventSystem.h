#pragma once
// Turns the pointer (first touch, else the left mouse button) into interface actions each frame:
// press and release over the same Selectable clicks it, dragging moves sliders, scrollbars and scroll
// views. Adding it also adds the InputSystem ahead of it when the world has none.
#include <cstdint>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace engine {

class GameObject;
class Selectable;
class ScrollRect;
class PointerHandler;

class EventSystem final : public WorldSystem {
public:
    // Without a world it serves the current one (bound at construction and at each frame start); pass
    // the world when several are alive.
    explicit EventSystem(World* world = nullptr);

    void OnFrameBegin() override;

    // The top-most raycast-target graphic under a screen point (canvas sorting order, then tree order).
    GameObject* RaycastUI(Vector2 screenPos) const;
    // A press and release at a point at once, for automation; returns whether anything reacted.
    bool Tap(Vector2 screenPos);
    // Presses the first Selectable on the active object of that name; false when none or not usable.
    bool PressByName(const std::string& name);
    // Whether the pointer of the current world is over a raycast target (so world clicks can be ignored).
    static bool IsPointerOverUI();

    // The Selectable that handles a hit: the first active, enabled one at or above the object.
    static Selectable* HandlerFor(GameObject* hit);
    // The same for pointer press, drag and release.
    static PointerHandler* PointerHandlerFor(GameObject* hit);

    // Pointer travel in screen pixels after which a press on a scroll view becomes a drag, not a click.
    float dragThreshold = 10.f;

private:
    void PointerDown(Vector2 pos, GameObject* hit, Selectable* handler);
    void PointerHeld(Vector2 pos);
    void PointerUp(Selectable* handler);
    void SetHovered(Selectable* s);
    void PointerHandlerHeld(Vector2 pos);
    void PointerHandlerUp(Vector2 pos);
    void Unfocus(const Selectable* except);

    World* world_;
    bool down_ = false;
    bool dragging_ = false;
    Vector2 pressPos_, lastPos_;
    Ref<Selectable> pressed_, hovered_;
    Ref<ScrollRect> scroll_;
    Ref<PointerHandler> pointerTarget_;
    Vector2 pointerLast_;
    // The last raycast: where, in which world and tree, and what it hit.
    Ref<GameObject> lastHit_;
    Ref<Selectable> lastHandler_;
    Vector2 lastHitPos_;
    const World* lastHitWorld_ = nullptr;
    std::uint64_t lastHitVersion_ = 0;
    bool lastHitValid_ = false;
};

} // namespace engine
