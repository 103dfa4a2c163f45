/*
 * Works out where elements lie on screen, afresh on each query. FrameOf and ParentFrame call each
 * other up the parents until they reach a root canvas or the top of the tree, then join the maps
 * on the way back down. The public queries read the resulting map or rectangle, so a changed
 * anchor or Transform shows in the very next call, and a call costs more the deeper the object
 * sits.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"

namespace engine {

Affine2 Affine2::Rotate(float degrees) {
    // Counter-clockwise with y up: 90 degrees gives a = 0, b = 1, so the point (1, 0) lands on (0,
    // 1).
    float r = degrees * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

namespace {

// An object's own units: how they map to the screen and the rectangle its children anchor into.
struct Frame {
    Affine2 toScreen;
    Rect rect;
};

Vector2 ScreenSize(const GameObject* go) {
    const ScreenInfo& s = go->world().services.screen;
    return {static_cast<float>(std::max(1, s.width)), static_cast<float>(std::max(1, s.height))};
}

// Position offset, z rotation and scale that the object's Transform adds (clips and pop-ups move these).
Affine2 OwnTransform(const Transform* t) {
    // The angle is read from where the rotation takes the x axis, which is all a flat map needs.
    Vector3 x = t->localRotation * Vector3::right();
    float angle = std::atan2(x.y, x.x) * Mathf::Rad2Deg;
    Affine2 m = Affine2::Translate({t->localPosition.value().x, t->localPosition.value().y});
    // Skipping tiny angles keeps b and c exactly zero. Even 1e-4 degrees would give b about
    // 1.7e-6, over the limit in HasRotation, and an upright element would count as turned.
    if (std::fabs(angle) > 1e-4f) m = m * Affine2::Rotate(angle);
    // The rightmost map applies first: scale, then turn, then move, so the scale never stretches
    // the offset.
    return m * Affine2::Scale({t->localScale.value().x, t->localScale.value().y});
}

Frame FrameOf(const Transform* t);

Frame ParentFrame(const Transform* t) {
    if (const Transform* p = t->parent()) return FrameOf(p);
    Vector2 screen = ScreenSize(t->gameObject());
    return {Affine2{}, Rect(0, 0, screen.x, screen.y)};
}

Frame FrameOf(const Transform* t) {
    const GameObject* go = t->gameObject();
    auto* rt = go->GetComponent<RectTransform>();
    // A root canvas ends the climb and takes its size from the screen, not from its anchors or
    // sizeDelta. At 1920x1080 with scale 2 and a centred pivot, the rectangle is 960x540 from
    // (-480, -270), with its origin at pixel (960, 540).
    if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        Vector2 screen = ScreenSize(go);
        float s = canvas->scaleFactor();
        Vector2 pv = rt ? rt->pivot : Vector2{0.5f, 0.5f};
        Vector2 size{screen.x / s, screen.y / s};
        return {Affine2::Translate({pv.x * screen.x, pv.y * screen.y}) * Affine2::Scale({s, s}),
                Rect(-pv.x * size.x, -pv.y * size.y, size.x, size.y)};
    }
    Frame parent = ParentFrame(t);
    // A plain object hands its parent's rectangle on, so elements below it still have something to
    // anchor into.
    if (!rt) return {parent.toScreen * OwnTransform(t), parent.rect};
    const Rect& pr = parent.rect;
    Vector2 span{(rt->anchorMax.x - rt->anchorMin.x) * pr.width, (rt->anchorMax.y - rt->anchorMin.y) * pr.height};
    // With anchors 0 to 1 in a parent 800 wide, a sizeDelta of -20 gives 780. With equal anchors
    // the span is zero and sizeDelta is the whole size.
    Vector2 size = span + rt->sizeDelta;
    Vector2 anchorPoint{pr.x + pr.width * Mathf::LerpUnclamped(rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x),
                        pr.y + pr.height * Mathf::LerpUnclamped(rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y)};
    Affine2 local = Affine2::Translate(anchorPoint + rt->anchoredPosition) * OwnTransform(t);
    return {parent.toScreen * local, Rect(-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y)};
}

} // namespace

Rect RectTransform::rect() const { return FrameOf(transform()).rect; }

Affine2 RectTransform::LocalToScreen() const { return FrameOf(transform()).toScreen; }

void RectTransform::GetScreenCorners(Vector2 out[4]) const {
    Frame f = FrameOf(transform());
    const Rect& r = f.rect;
    out[0] = f.toScreen.Apply({r.x, r.y});
    out[1] = f.toScreen.Apply({r.x + r.width, r.y});
    out[2] = f.toScreen.Apply({r.x + r.width, r.y + r.height});
    out[3] = f.toScreen.Apply({r.x, r.y + r.height});
}

Rect RectTransform::GetScreenRect() const {
    Vector2 c[4];
    GetScreenCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::ParentScreenScale() const {
    // The column lengths are the pixels covered by one parent unit along x and y, whatever the
    // rotation. The element's own scale is left out because anchoredPosition applies before it.
    Affine2 m = ParentFrame(transform()).toScreen;
    return {std::hypot(m.a, m.b), std::hypot(m.c, m.d)};
}

float RectTransform::ScreenScale() const {
    Affine2 m = LocalToScreen();
    // The root of the area scale gives one figure for uneven scales: 2 across and 0.5 up gives 1.
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

void RectTransform::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {-2.f * inset, -2.f * inset};
}

} // namespace engine
