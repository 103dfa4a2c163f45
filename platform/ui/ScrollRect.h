#pragma once
// Moves a content rectangle inside a viewport by dragging or the mouse wheel, never past its edges.
// Normalized positions: 0 shows the left or bottom end of the content, 1 the right or top end.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class RectTransform;
class Scrollbar;

class ScrollRect final : public Component {
public:
    Ref<RectTransform> content;
    // The visible window; its own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    // Reference pixels per wheel step.
    float scrollSensitivity = 40.f;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    UiEvent<Vector2> onValueChanged;

    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    // Moves the content by a pointer movement in screen pixels, on the enabled axes.
    void ScrollBy(Vector2 screenDelta);
    // A wheel movement in steps (positive: towards the top).
    void Scroll(float wheelSteps);

    void Start() override;
    void LateUpdate() override { SyncScrollbars(); }

private:
    bool Bounds(Rect& view, Rect& contentRect) const;
    void MoveContent(Vector2 screenDelta);
    void SyncScrollbars();
    void Changed();
};

} // namespace engine
