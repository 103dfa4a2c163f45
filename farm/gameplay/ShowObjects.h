#pragma once
// Showing, hiding and finding the farm's objects; each accepts null and then does nothing or answers null.
#include "platform/engine/Engine.h"

namespace farm {

inline void Show(engine::GameObject* obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

inline bool Shown(const engine::GameObject* obj) { return obj && obj->activeSelf(); }

inline engine::GameObject* ChildOf(const engine::GameObject* obj, int index) {
    if (!obj || index < 0 || index >= obj->transform()->childCount()) return nullptr;
    return obj->transform()->GetChild(index)->gameObject();
}

inline engine::GameObject* ParentOf(const engine::Component* c) {
    if (!c || !c->transform()->parent()) return nullptr;
    return c->transform()->parent()->gameObject();
}

} // namespace farm
