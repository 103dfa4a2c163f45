#pragma once
// Small builders for scene code and tests: objects that already carry a RectTransform.
#include <string>

#include "platform/engine/Math.h"

namespace engine {

class Canvas;
class GameObject;
class RectTransform;
class Transform;
class World;

// A root canvas with a scaler for the reference resolution (1920x1080 by default).
Canvas* CreateCanvas(World& world, const std::string& name, int sortingOrder = 0,
                     Vector2 referenceResolution = {1920.f, 1080.f}, float matchWidthOrHeight = 0.f);
// An interface object under `parent`, at a point anchor with this offset and size.
RectTransform* CreateUiObject(World& world, const std::string& name, Transform* parent,
                              Vector2 anchoredPosition = {}, Vector2 size = {100.f, 100.f});

} // namespace engine
