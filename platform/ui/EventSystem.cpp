/*
 * Turns one pointer sample per frame into hover, press, drag, scroll and click calls. OnFrameBegin
 * reads the pointer, finds or reuses the hit, updates the hover, then runs the down or held step
 * and after it the up step. PointerDown records the targets of the press, and the later steps act
 * on those, not on whatever lies under the pointer by then. Selectables and PointerHandlers are
 * tracked side by side, so one press can reach both.
 */
#include "platform/ui/EventSystem.h"

#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiTree.h"

namespace engine {
namespace {
struct Pointer {
    Vector2 pos;
    bool down = false, held = false, up = false;
};

Pointer ReadPointer() {
    Pointer p;
    if (Input::touchCount() > 0) {
        Touch t = Input::GetTouch(0);
        p.pos = t.position;
        p.down = t.phase == Touch::Phase::Began;
        p.up = t.phase == Touch::Phase::Ended;
        // A touch counts as held from its first frame on, but not in the frame where it ends.
        p.held = !p.up;
        return p;
    }
    p.pos = Input::mousePosition();
    p.down = Input::GetMouseButtonDown(0);
    p.up = Input::GetMouseButtonUp(0);
    p.held = Input::GetMouseButton(0);
    return p;
}

ScrollRect* ScrollFor(GameObject* hit) {
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        if (auto* s = t->gameObject()->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}
} // namespace

EventSystem::EventSystem(World* world) : world_(world ? world : (World::HasCurrent() ? &World::Current() : nullptr)) {
    // Systems run in the order added: input must be read before it is turned into clicks.
    if (world_) world_->GetOrAddSystem<InputSystem>();
}

// Usability is not tested here: an enabled Selectable that is not usable still takes the hit and
// keeps it from one further up.
Selectable* EventSystem::HandlerFor(GameObject* hit) {
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        for (Selectable* s : t->gameObject()->GetComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

PointerHandler* EventSystem::PointerHandlerFor(GameObject* hit) {
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        if (auto* h = t->gameObject()->GetComponent<PointerHandler>(); h && h->isActiveAndEnabled()) return h;
    return nullptr;
}

GameObject* EventSystem::RaycastUI(Vector2 screenPos) const {
    return world_ ? engine::RaycastUI(*world_, screenPos) : nullptr;
}

bool EventSystem::IsPointerOverUI() {
    if (!World::HasCurrent()) return false;
    Vector2 pos = Input::touchCount() > 0 ? Input::GetTouch(0).position : Input::mousePosition();
    return engine::RaycastUI(World::Current(), pos) != nullptr;
}

// Pressing the focused field again keeps its edit open, while a null except spares no field.
void EventSystem::Unfocus(const Selectable* except) {
    if (!world_) return;
    for (InputField* f : world_->FindObjectsOfType<InputField>())
        if (f != except) f->DeactivateInputField();
}

// Goes straight to the Selectable: PointerHandlers and scroll views are not told, and the recorded
// press of the real pointer is left alone.
bool EventSystem::Tap(Vector2 pos) {
    Selectable* s = HandlerFor(RaycastUI(pos));
    Unfocus(s);
    if (!s || !s->IsUsable()) return false;
    if (s->HandlesDrag()) {
        s->OnPointerDown(pos);
        return true;
    }
    return s->Press();
}

// Looks at the named object alone, not its parents, and casts no ray, so a button covered by
// another graphic can still be pressed.
bool EventSystem::PressByName(const std::string& name) {
    GameObject* go = world_ ? world_->Find(name) : nullptr;
    if (!go) return false;
    auto* s = go->GetComponent<Selectable>();
    return s && s->Press();
}

void EventSystem::SetHovered(Selectable* s) {
    if (hovered_.get() == s) return;
    if (Selectable* old = hovered_.get()) old->pointerInside_ = false;
    hovered_ = s;
    if (s) s->pointerInside_ = true;
}

void EventSystem::OnFrameBegin() {
    if (World::HasCurrent()) world_ = &World::Current();
    if (!world_) return;
    Pointer p = ReadPointer();
    // A still pointer over an unchanged tree hits what it hit last frame.
    const bool again = p.down || p.up || !lastHitValid_ || lastHitWorld_ != world_ || !(p.pos == lastHitPos_) ||
                       world_->hierarchyVersion() != lastHitVersion_;
    // Press and release frames cast anew even for a still pointer, so a click is not decided on a
    // remembered hit.
    if (again) {
        GameObject* found = RaycastUI(p.pos);
        lastHit_ = found;
        lastHandler_ = HandlerFor(found);
        lastHitPos_ = p.pos;
        lastHitWorld_ = world_;
        lastHitVersion_ = world_->hierarchyVersion();
        lastHitValid_ = true;
    }
    GameObject* hit = lastHit_.get();
    Selectable* handler = lastHandler_.get();
    SetHovered(handler);

    if (p.down) PointerDown(p.pos, hit, handler);
    else if (down_ && p.held) {
        PointerHandlerHeld(p.pos);
        PointerHeld(p.pos);
    }
    // Separate from the branch above, so a press and release reported in the same frame run both
    // steps and still click.
    if (p.up && down_) {
        PointerHandlerUp(p.pos);
        PointerUp(handler);
    }

    if (float wheel = Input::mouseScrollDelta(); wheel != 0.f)
        if (ScrollRect* s = ScrollFor(hit)) s->Scroll(wheel);
}

void EventSystem::PointerDown(Vector2 pos, GameObject* hit, Selectable* handler) {
    // Runs before the press is passed on, so onEndEdit of the field being left comes ahead of the
    // press callbacks.
    Unfocus(handler);
    down_ = true;
    dragging_ = false;
    pressPos_ = lastPos_ = pos;
    pressed_ = handler;
    scroll_ = ScrollFor(hit);
    pointerTarget_ = PointerHandlerFor(hit);
    pointerLast_ = pos;
    if (PointerHandler* h = pointerTarget_.get()) {
        h->pressed_ = true;
        h->dragging_ = false;
        h->onPointerDown.Invoke(PointerEventData{pos, pos, {}});
    }
    if (handler) {
        handler->pointerDown_ = true;
        if (handler->HandlesDrag() && handler->IsUsable()) handler->OnPointerDown(pos);
    }
}

void EventSystem::PointerHeld(Vector2 pos) {
    Selectable* s = pressed_.get();
    // An element that handles drags keeps the pointer to itself, so moving a slider inside a
    // scroll view does not scroll the view.
    if (s && s->HandlesDrag()) {
        if (s->IsUsable() && !(pos == lastPos_)) s->OnDrag(pos);
    } else if (ScrollRect* view = scroll_.get()) {
        // With a threshold of 10, a pointer 8 pixels from the press does nothing yet. At 12 the
        // drag starts and all 12 pixels are scrolled at once, so the content catches up; later
        // frames add only the step since lastPos_.
        if (!dragging_ && (pos - pressPos_).magnitude() > dragThreshold) {
            // Scrolling a list does not click the button the drag started on.
            dragging_ = true;
            if (s) s->pointerDown_ = false;
            pressed_ = nullptr;
            view->ScrollBy(pos - pressPos_);
        } else if (dragging_) {
            view->ScrollBy(pos - lastPos_);
        }
    }
    lastPos_ = pos;
}

void EventSystem::PointerHandlerHeld(Vector2 pos) {
    PointerHandler* h = pointerTarget_.get();
    if (!h || !h->isActiveAndEnabled() || pos == pointerLast_) return;
    // pointerLast_ moves only when onDrag is sent, so the first drag carries the whole travel.
    // With a threshold of 5 and two moves of 3 pixels the same way, the first is silent and the
    // second reports a delta of 6.
    if (!h->dragging_ && (pos - pressPos_).magnitude() < h->dragThreshold) return;
    h->dragging_ = true;
    const Vector2 delta = pos - pointerLast_;
    pointerLast_ = pos;
    h->onDrag.Invoke(PointerEventData{pos, pressPos_, delta});
}

void EventSystem::PointerHandlerUp(Vector2 pos) {
    PointerHandler* h = pointerTarget_.get();
    // Dropped before the checks and the callback, so a handler gets at most one release per press,
    // and none if it was disabled meanwhile.
    pointerTarget_ = nullptr;
    if (!h || !h->isActiveAndEnabled()) return;
    h->pressed_ = false;
    h->dragging_ = false;
    h->onPointerUp.Invoke(PointerEventData{pos, pressPos_, pos - pointerLast_});
}

void EventSystem::PointerUp(Selectable* handler) {
    Selectable* s = pressed_.get();
    if (s) s->pointerDown_ = false;
    // A click needs press and release on the same Selectable with no scroll drag between. Elements
    // that handle drags already acted in OnPointerDown and OnDrag, so they get no Press.
    if (s && !dragging_ && s == handler && !s->HandlesDrag()) s->Press();
    down_ = false;
    dragging_ = false;
    pressed_ = nullptr;
    scroll_ = nullptr;
}

} // namespace engine
