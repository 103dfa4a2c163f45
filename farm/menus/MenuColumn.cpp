/*
 * Moves the shown children into the highest places and shortens the column by what is left over.
 * It is called every frame but works only when the set of shown children differs. Sizes and
 * heights are worked out from the captured layout, so repeated changes do not add up.
 */
#include "farm/menus/MenuColumn.h"

#include <algorithm>
#include <functional>

#include "platform/ui/RectTransform.h"

namespace farm {

void MenuColumn::Arrange() {
    auto* column = GetComponent<engine::RectTransform>();
    if (!column) return;
    std::vector<engine::RectTransform*> children;
    for (engine::Transform* t : transform()->children())
        if (auto* rt = t->gameObject()->GetComponent<engine::RectTransform>()) children.push_back(rt);
    if (!captured_) {
        captured_ = true;
        built_.position = column->anchoredPosition;
        built_.size = column->sizeDelta;
        for (engine::RectTransform* rt : children) built_.places.push_back(rt->anchoredPosition.y);
        // Highest first. Places are handed out in child order, so the children must be ordered
        // from the top down.
        std::sort(built_.places.begin(), built_.places.end(), std::greater<float>());
    }
    if (children.size() != built_.places.size() || children.empty()) return;

    std::vector<bool> shown;
    for (engine::RectTransform* rt : children) shown.push_back(rt->gameObject()->activeSelf());
    if (shown == shown_) return;
    shown_ = shown;

    const size_t count = static_cast<size_t>(std::count(shown.begin(), shown.end(), true));
    // What the places below the last shown button took up.
    const float spare = count == 0 ? 0.f : built_.places[count - 1] - built_.places.back();
    const float keepTop = 1.f - column->pivot.y;
    column->sizeDelta = {built_.size.x, built_.size.y - spare};
    // With places 0, -100, -200, -300 and two shown, spare is 200; a pivot of 0.5 then raises the
    // column by 100, which holds the top edge still.
    column->anchoredPosition = {built_.position.x, built_.position.y + keepTop * spare};
    size_t place = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!shown[i]) continue;
        engine::RectTransform* rt = children[i];
        // Children hang from a point of the column that moves as it shortens.
        const float anchor = rt->anchorMin.y;
        // A child anchored at the top needs no correction; one anchored at 0.5 goes down by half
        // of spare.
        rt->anchoredPosition = {rt->anchoredPosition.x, built_.places[place++] - (1.f - anchor) * spare};
    }
}

} // namespace farm
