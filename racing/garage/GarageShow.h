/*
 * Null-tolerant helpers that let interface code skip its own checks: writes to an unset reference
 * do nothing, and reads return false or 0.
 */
#pragma once
// Showing and labelling the garage's interface through references that may be unset.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace racing {

inline void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}
// Reads the object's own flag, so it can be true under an inactive parent.
inline bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
inline void Say(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}
inline float ValueOf(const engine::Ref<engine::Slider>& s) { return s ? s->value() : 0.f; }
inline void SetValue(const engine::Ref<engine::Slider>& s, float v) {
    if (s) s->SetValue(v);
}

} // namespace racing
