/*
 * Turns key presses into highlight moves, presses and back actions for the first layer whose panel
 * is shown. Update works in a fixed order: a click or touch drops the highlight, a change of front
 * panel resets it, and then any-key layers, Escape, Tab and the arrows, and Return or Space are
 * tried in turn. Focus is the one place that sets the focused control and its outline. LateUpdate
 * notes whether a field was being edited, so the next Update can tell a Return that ended typing
 * from a press.
 */
#include "farm/menus/MenuKeyboard.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/input/Input.h"

namespace farm {

using engine::Input;
using engine::KeyCode;
using engine::Selectable;

namespace {

// Tries the codes from A up to, but not including, Count, so the result depends on the order of
// that enum.
bool AnyKeyDown() {
    for (int k = static_cast<int>(KeyCode::A); k < static_cast<int>(KeyCode::Count); ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(k))) return true;
    return false;
}

// An empty function is skipped, so a layer may leave its back action unset. A standard exception
// is logged and goes no further, so Update still finishes.
void Run(const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("menu keys: ") + e.what());
    }
}

// The field of the panel that is taking typed text, if any.
engine::InputField* Typing(engine::GameObject* panel) {
    if (!panel) return nullptr;
    for (engine::InputField* field : panel->GetComponentsInChildren<engine::InputField>(false))
        if (field->isFocused()) return field;
    return nullptr;
}

} // namespace

std::vector<Selectable*> MenuKeyboard::Controls(engine::GameObject* panel) {
    std::vector<Selectable*> out;
    if (!panel) return out;
    // Sliders are left out, so the highlight does not stop on them.
    for (Selectable* s : panel->GetComponentsInChildren<Selectable>(false))
        if (s->IsUsable() && s->rectTransform() && !dynamic_cast<engine::Slider*>(s)) out.push_back(s);
    std::stable_sort(out.begin(), out.end(), [](Selectable* a, Selectable* b) {
        const engine::Rect ra = a->rectTransform()->GetScreenRect(), rb = b->rectTransform()->GetScreenRect();
        const float ya = ra.y + ra.height / 2, yb = rb.y + rb.height / 2;
        if (std::fabs(ya - yb) > 12) return ya > yb; // screen y grows upwards: the top row first
        return ra.x < rb.x;
    });
    return out;
}

// The order of Layers decides when several panels are shown at once. The result points into Layers
// and must not be kept across a change to that list.
const MenuKeyboard::Layer* MenuKeyboard::Front() const {
    for (const Layer& layer : Layers)
        if (layer.panel && layer.panel->activeInHierarchy()) return &layer;
    return nullptr;
}

void MenuKeyboard::Focus(Selectable* s) {
    // The old outline is only switched off, not removed, so the search below finds it again when
    // that control is next focused.
    if (outline_) outline_->SetEnabled(false);
    outline_ = nullptr;
    focused_ = s;
    if (!s || !keyboard_) return;
    engine::Graphic* g = s->TargetGraphic();
    if (!g) return;
    engine::GameObject* go = g->gameObject();
    engine::Outline* o = nullptr;
    // Outlines are found among the shadows. Reusing one already there keeps a control from gaining
    // another outline at each focus.
    for (engine::Shadow* fx : go->GetComponents<engine::Shadow>())
        if (auto* found = dynamic_cast<engine::Outline*>(fx)) o = found;
    if (!o) o = go->AddComponent<engine::Outline>();
    o->effectColor = FocusColor;
    o->effectDistance = {FocusWidth, FocusWidth};
    o->useGraphicAlpha = false;
    o->SetEnabled(true);
    outline_ = o;
}

// The layer's own list wins, in its order; otherwise the first control in reading order is taken,
// and a panel without usable controls clears the highlight.
void MenuKeyboard::FocusStart(const Layer& layer) {
    for (const auto& s : layer.first)
        if (s && s->IsUsable()) return Focus(s.get());
    const auto controls = Controls(layer.panel.get());
    Focus(controls.empty() ? nullptr : controls.front());
}

void MenuKeyboard::Move(int by) {
    const Layer* layer = Front();
    if (!layer) return;
    const auto controls = Controls(layer->panel.get());
    if (controls.empty()) return Focus(nullptr);
    auto it = std::find(controls.begin(), controls.end(), focused_.get());
    // The focused control is no longer among the usable ones, so there is no position to move
    // from.
    if (it == controls.end()) return FocusStart(*layer);
    const int n = static_cast<int>(controls.size());
    const int i = static_cast<int>(it - controls.begin());
    // Wraps at both ends. C++ gives a negative remainder for a negative number, hence the added n:
    // from 0 by -1 with four controls is -1, then 3, the last one.
    Focus(controls[static_cast<size_t>(((i + by) % n + n) % n)]);
}

void MenuKeyboard::Activate() {
    Selectable* s = focused_.get();
    if (!s) return;
    if (auto* bar = dynamic_cast<engine::Scrollbar*>(s)) {
        // A switch steps round its positions.
        const int steps = std::max(2, bar->numberOfSteps);
        const float step = 1.f / static_cast<float>(steps - 1);
        // Three steps give 0, 0.5, 1 and then 0 again; the small margin keeps float rounding from
        // wrapping one step early. Fewer than two steps count as two, so the division above is
        // never by zero.
        const float next = bar->value() + step > 1.f + 1e-4f ? 0.f : bar->value() + step;
        bar->SetValue(next);
        return;
    }
    s->Press();
}

void MenuKeyboard::LateUpdate() {
    const Layer* layer = Front();
    typedLastFrame_ = Typing(layer ? layer->panel.get() : nullptr) != nullptr;
}

void MenuKeyboard::Update() {
    const Layer* layer = Front();
    engine::GameObject* front = layer ? layer->panel.get() : nullptr;
    if (Input::GetMouseButtonDown(0) || Input::touchCount() > 0) {
        keyboard_ = false;
        Focus(nullptr);
    }
    // Done before any key is read, so a key pressed in this frame acts on the new panel. An
    // any-key layer gets no highlight.
    if (front != front_.get()) {
        front_ = front;
        Focus(nullptr);
        if (layer && keyboard_ && !layer->anyKey) FocusStart(*layer);
    }
    if (!layer) return;
    if (layer->anyKey) {
        if (AnyKeyDown()) Run(layer->back);
        // Returns with or without a key press, so Tab, arrows and Return have no other meaning on
        // such a layer.
        return;
    }
    engine::InputField* typing = Typing(front);
    // Return that just ended an edit (the field sees it first or last) is not also a press.
    const bool typed = typing || typedLastFrame_;
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // One Escape both ends the edit and backs out of the panel.
        if (typing) typing->DeactivateInputField();
        Run(layer->back);
        return;
    }
    // True means the key was used up by bringing the highlight up. The first Tab after a click
    // therefore lights the starting control instead of moving past it.
    auto startKeyboard = [&] {
        const bool was = keyboard_;
        keyboard_ = true;
        if (!was || !focused_ || !focused_->IsUsable()) {
            FocusStart(*layer);
            return true;
        }
        return false;
    };
    const bool tab = Input::GetKeyDown(KeyCode::Tab);
    const bool up = Input::GetKeyDown(KeyCode::UpArrow), down = Input::GetKeyDown(KeyCode::DownArrow);
    const bool left = Input::GetKeyDown(KeyCode::LeftArrow), right = Input::GetKeyDown(KeyCode::RightArrow);
    if (tab || up || down) {
        if (typing) typing->DeactivateInputField();
        // Up and down step through the same flat reading order as Tab, so in a row of several
        // controls down goes to the right-hand neighbour.
        if (!startKeyboard()) Move(tab ? (shift ? -1 : 1) : (up ? -1 : 1));
        return;
    }
    if ((left || right) && !typed) {
        // A layer's own arrow actions come before everything else, even before stepping a focused
        // switch.
        if (left && layer->left) return Run(layer->left);
        if (right && layer->right) return Run(layer->right);
        if (startKeyboard()) return;
        if (auto* bar = dynamic_cast<engine::Scrollbar*>(focused_.get())) {
            const int steps = std::max(2, bar->numberOfSteps);
            // One position per press, 0.5 with three steps, and without the jump from the end back
            // to 0 that Activate makes.
            bar->SetValue(bar->value() + (right ? 1.f : -1.f) / static_cast<float>(steps - 1));
            return;
        }
        Move(right ? 1 : -1);
        return;
    }
    if ((Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space)) && !typed) {
        // With no highlight showing, this press only brings it up and activates nothing.
        if (startKeyboard()) return;
        Activate();
        return;
    }
    // A focused control that went away (a button replaced by the next step) hands the highlight on.
    if (keyboard_ && focused_ && !focused_->IsUsable()) FocusStart(*layer);
}

} // namespace farm
