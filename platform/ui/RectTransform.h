#pragma once
// Where an interface element sits: anchors into its parent's rectangle, a pivot, an offset and a size,
// all in reference pixels. Screen values are derived through the parents and the root canvas's scale.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rect.h"

namespace engine {

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2 Rotate(float degrees);
    // Turned (a half turn too) or mirrored: not drawable as an upright rectangle.
    bool HasRotation() const { return std::fabs(b) > 1e-6f || std::fabs(c) > 1e-6f || a < 0 || d < 0; }
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.f, 100.f};

    // The rectangle in its own units, relative to the pivot (x = -pivot.x * width).
    Rect rect() const;
    // Axis-aligned bounds in screen pixels (origin bottom-left, y up, like Input::mousePosition).
    Rect GetScreenRect() const;
    // Corners in screen pixels, counter-clockwise from the bottom-left; follow rotations.
    void GetScreenCorners(Vector2 out[4]) const;
    // Own units to screen pixels.
    Affine2 LocalToScreen() const;
    // Screen pixels per reference pixel of anchoredPosition (the parent's scale).
    Vector2 ParentScreenScale() const;
    // Screen pixels per own unit, for font sizes and outline widths.
    float ScreenScale() const;

    // Shorthands for the common anchor set-ups.
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent, with an inset in reference pixels on every side.
    void Stretch(float inset = 0.f);
};

} // namespace engine
