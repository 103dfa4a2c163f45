/*
 * Builds interface objects in a world: a call makes a game object, adds the components it needs,
 * fills in their layout fields and returns a raw pointer to the component callers work with. The
 * two builders share no state.
 */
#include "platform/ui/UiFactory.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace engine {

Canvas* CreateCanvas(World& world, const std::string& name, int sortingOrder, Vector2 referenceResolution,
                     float matchWidthOrHeight) {
    GameObject* go = world.CreateGameObject(name);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->referenceResolution = referenceResolution;
    scaler->matchWidthOrHeight = matchWidthOrHeight;
    return canvas;
}

RectTransform* CreateUiObject(World& world, const std::string& name, Transform* parent, Vector2 anchoredPosition,
                              Vector2 size) {
    GameObject* go = world.CreateGameObject(name);
    // A null parent is allowed and leaves the object where the world created it, so the caller can
    // attach it later.
    if (parent) go->transform()->SetParent(parent, false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = anchoredPosition;
    rt->sizeDelta = size;
    return rt;
}

} // namespace engine
