/*
 * Scrolls by shifting the content's anchoredPosition while the view stays still. Bounds measures
 * both rectangles in screen pixels, the movement is worked out in those pixels, and MoveContent
 * converts it to the content's parent units. Moves made through the setters or ScrollBy end in
 * Changed, which updates the scrollbars silently and then tells the listeners. Start links the
 * scrollbars back to the setters.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace engine {
namespace {
// Position of the view's start within the content's hidden part.
float Normalized(float viewMin, float viewSize, float contentMin, float contentSize) {
    float hidden = contentSize - viewSize;
    // Content that fits has nothing hidden to divide by, so the answer is just one end or the
    // other.
    if (hidden <= 1e-3f) return viewMin > contentMin ? 1.f : 0.f;
    // With a view of 400 and content of 1000, 600 is hidden; content starting 150 before the view
    // gives 0.25.
    return (viewMin - contentMin) / hidden;
}
// How far the content may move along one axis: keeps the view inside the content.
float ClampMove(float delta, float viewMin, float viewSize, float contentMin, float contentSize) {
    float hidden = contentSize - viewSize;
    if (hidden <= 0.f) return 0.f;
    // The content's start may lie between viewMin - hidden (far end shown) and viewMin (near end
    // shown). With a view of 400 at 0 and content of 1000 at -550, a delta of -100 stops at -600
    // and returns -50.
    float target = Mathf::Clamp(contentMin + delta, viewMin - hidden, viewMin);
    return target - contentMin;
}
} // namespace

bool ScrollRect::Bounds(Rect& view, Rect& contentRect) const {
    RectTransform* c = content.get();
    RectTransform* v = viewport.get() ? viewport.get() : GetComponent<RectTransform>();
    if (!c || !v) return false;
    view = v->GetScreenRect();
    contentRect = c->GetScreenRect();
    return true;
}

float ScrollRect::horizontalNormalizedPosition() const {
    Rect v, c;
    if (!Bounds(v, c)) return 0.f;
    return Normalized(v.xMin(), v.width, c.xMin(), c.width);
}

float ScrollRect::verticalNormalizedPosition() const {
    Rect v, c;
    if (!Bounds(v, c)) return 0.f;
    return Normalized(v.yMin(), v.height, c.yMin(), c.height);
}

void ScrollRect::SetHorizontalNormalizedPosition(float n) {
    Rect v, c;
    if (std::isnan(n) || !Bounds(v, c)) return;
    // When the content fits, hidden is zero and any n lines its start up with the view's start.
    // The horizontal flag is not consulted, so code and scrollbars can move an axis that dragging
    // cannot.
    float hidden = std::max(0.f, c.width - v.width);
    MoveContent({(v.xMin() - Mathf::Clamp01(n) * hidden) - c.xMin(), 0.f});
    Changed();
}

void ScrollRect::SetVerticalNormalizedPosition(float n) {
    Rect v, c;
    if (std::isnan(n) || !Bounds(v, c)) return;
    float hidden = std::max(0.f, c.height - v.height);
    MoveContent({0.f, (v.yMin() - Mathf::Clamp01(n) * hidden) - c.yMin()});
    Changed();
}

void ScrollRect::ScrollBy(Vector2 d) {
    Rect v, c;
    if (!Bounds(v, c) || std::isnan(d.x) || std::isnan(d.y)) return;
    Vector2 move{horizontal ? ClampMove(d.x, v.xMin(), v.width, c.xMin(), c.width) : 0.f,
                 vertical ? ClampMove(d.y, v.yMin(), v.height, c.yMin(), c.height) : 0.f};
    // Pushing against an edge moves nothing and raises no event.
    if (move.x == 0.f && move.y == 0.f) return;
    MoveContent(move);
    Changed();
}

void ScrollRect::Scroll(float wheelSteps) {
    RectTransform* c = content.get();
    if (!c) return;
    // ScrollBy takes screen pixels, so the reference distance is scaled first: one step of 40 at
    // scale 2 is 80 pixels.
    float px = wheelSteps * scrollSensitivity * c->ParentScreenScale().y;
    // Wheel up shows what is above: the content moves down.
    if (vertical) ScrollBy({0.f, -px});
    else ScrollBy({px, 0.f});
}

void ScrollRect::MoveContent(Vector2 screenDelta) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 s = c->ParentScreenScale();
    // An axis scaled to nearly nothing is left alone, as the division would throw the content far
    // away.
    if (s.x > 1e-6f) c->anchoredPosition.x += screenDelta.x / s.x;
    if (s.y > 1e-6f) c->anchoredPosition.y += screenDelta.y / s.y;
}

void ScrollRect::Start() {
    if (Scrollbar* h = horizontalScrollbar.get())
        h->onValueChanged.AddListener([self = Ref<ScrollRect>(this)](float v) {
            // The check covers a scrollbar that reports a change after this object is gone.
            if (self) self->SetHorizontalNormalizedPosition(v);
        });
    if (Scrollbar* vbar = verticalScrollbar.get())
        vbar->onValueChanged.AddListener([self = Ref<ScrollRect>(this)](float v) {
            if (self) self->SetVerticalNormalizedPosition(v);
        });
    SyncScrollbars();
}

void ScrollRect::SyncScrollbars() {
    Rect v, c;
    if (!Bounds(v, c)) return;
    if (Scrollbar* h = horizontalScrollbar.get()) {
        h->size = c.width > 0.f ? Mathf::Clamp01(v.width / c.width) : 1.f;
        // Setting the value with notification would call the listener added in Start, which leads
        // through Changed back to here.
        h->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (Scrollbar* vbar = verticalScrollbar.get()) {
        vbar->size = c.height > 0.f ? Mathf::Clamp01(v.height / c.height) : 1.f;
        vbar->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

void ScrollRect::Changed() {
    // The scrollbars are updated first so that listeners find them already matching the content.
    SyncScrollbars();
    onValueChanged.Invoke(normalizedPosition());
}

} // namespace engine
