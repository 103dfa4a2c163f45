/*
 * Draws the map by moving and scaling one content rectangle, with the item icons as its children.
 * The state is offset_ and Zoom: centring, panning and zooming change them, and Apply writes them
 * to the content. Refresh, run on enable and in every LateUpdate, recentres on the followed object
 * unless the player has panned, then places an icon for each registered item that shares a mask
 * bit. Wheel input is read in Update, so that frame's Refresh already uses the new zoom.
 */
#include "platform/minimap/MiniMapView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/minimap/MiniMapItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

namespace engine {

namespace {

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

// World z becomes map y. With Scale 2 and WorldCentre (100, 50), the point (110, 0, 45) lands at
// (20, -10).
Vector2 MiniMapView::MapPosition(Vector3 world) const {
    return {Scale * (world.x - WorldCentre.x), Scale * (world.z - WorldCentre.y)};
}

Vector2 MiniMapView::CentringOffset(Vector3 world) const {
    const Vector2 p = MapPosition(world);
    return {-Zoom * p.x, -Zoom * p.y};
}

Vector2 MiniMapView::WorldAt(Vector2 viewPoint) const {
    const float k = Zoom * Scale;
    // Written as a negated test so that a NaN zoom or scale also ends here, as does one too small
    // to divide by.
    if (!(std::fabs(k) > 1e-6f)) return WorldCentre;
    return {WorldCentre.x + (viewPoint.x - offset_.x) / k, WorldCentre.y + (viewPoint.y - offset_.y) / k};
}

void MiniMapView::CentreOn(Vector3 world) {
    const Vector2 o = CentringOffset(world);
    if (Finite(o)) offset_ = o;
    // Clearing the flag lets Refresh follow again after a pan.
    panned_ = false;
    ClampOffset();
    Apply();
}

void MiniMapView::PanBy(Vector2 delta) {
    if (!Finite(delta)) return;
    offset_ = offset_ + delta;
    panned_ = true;
    ClampOffset();
    Apply();
}

void MiniMapView::ZoomBy(float factor, Vector2 around) {
    if (!(factor > 0) || !std::isfinite(factor) || !Finite(around)) return;
    // Taking min and max first tolerates limits given in reverse, and the 1e-3 floor keeps Zoom
    // above zero for the divisions by it.
    const float lo = std::max(1e-3f, std::min(MinZoom, MaxZoom)), hi = std::max(MinZoom, MaxZoom);
    const float zoom = std::clamp(Zoom * factor, lo, hi);
    // The point under `around` stays put: around = offset + zoom * p for the same content point p.
    const float k = zoom / Zoom;
    // Zooming from 1 to 1.25 around x = 40 with offset 0 gives 40 - 40 * 1.25 = -10, and content
    // point 40 still shows at -10 + 1.25 * 40 = 40. panned_ is left alone, so a following view
    // recentres at its next Refresh.
    offset_ = {around.x - (around.x - offset_.x) * k, around.y - (around.y - offset_.y) * k};
    Zoom = zoom;
    ClampOffset();
    Apply();
}

void MiniMapView::ClampOffset() {
    // Both sizes must be positive for a limit to apply; a zero on one axis frees both.
    if (!(WorldSize.x > 0) || !(WorldSize.y > 0)) return;
    // The view's middle (offset 0 point) may go to the ground's edges and no farther.
    const float hx = Zoom * Scale * WorldSize.x * 0.5f, hy = Zoom * Scale * WorldSize.y * 0.5f;
    offset_.x = std::clamp(offset_.x, -hx, hx);
    offset_.y = std::clamp(offset_.y, -hy, hy);
}

void MiniMapView::Apply() const {
    RectTransform* content = Content.get();
    if (!content) return;
    content->anchoredPosition = offset_;
    content->transform()->localScale = {Zoom, Zoom, 1};
}

GameObject* MiniMapView::MakeIcon(MiniMapItem& item) {
    RectTransform* rt = CreateUiObject(gameObject()->world(), "Icon " + item.gameObject()->name, Content->transform());
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->sprite = item.icon;
    image->color = item.iconColor;
    // Icons let the pointer through, so a drag or press that starts on one still reaches the map.
    image->raycastTarget = false;
    image->preserveAspect = item.areaSize.x <= 0;
    item.icons_.emplace_back(Ref<MiniMapView>(this), Ref<GameObject>(rt->gameObject()));
    return rt->gameObject();
}

void MiniMapView::PlaceIcon(MiniMapItem& item) {
    GameObject* icon = item.IconIn(this);
    if (!icon) icon = MakeIcon(item);
    if (!icon->activeSelf()) icon->SetActive(true);
    auto* rt = icon->GetComponent<RectTransform>();
    Transform* t = icon->transform();
    const Vector3 at = item.transform()->position();
    Vector2 p = MapPosition(at);
    float turn = 0;
    if (item.turnsWithObject) turn = -item.transform()->eulerAngles().y;
    if (item.areaSize.x > 0 && item.areaSize.y > 0) {
        // Sized in content units with no counter-scale, so the content's own zoom enlarges the
        // area.
        rt->sizeDelta = {item.areaSize.x * Scale, item.areaSize.y * Scale};
        t->localScale = {1, 1, 1};
    } else {
        rt->sizeDelta = item.iconSize;
        // Markers keep their size on screen whatever the zoom.
        const float s = Zoom > 1e-6f ? 1.f / Zoom : 1.f;
        t->localScale = {s, s, 1};
        if (item.keepInsideView) {
            auto* own = GetComponent<RectTransform>();
            const Rect r = own ? own->rect() : Rect{};
            // The view's border in content units, less the margin and half the icon.
            const float mx = std::max(0.f, r.width * 0.5f - BorderMargin - item.iconSize.x * 0.5f);
            // A view 200 high with margin 12 and a 16 pixel icon gives 100 - 12 - 8 = 80, so a
            // target at 300 is held at 80.
            const float my = std::max(0.f, r.height * 0.5f - BorderMargin - item.iconSize.y * 0.5f);
            const Vector2 inView{offset_.x + Zoom * p.x, offset_.y + Zoom * p.y};
            const Vector2 kept{std::clamp(inView.x, -mx, mx), std::clamp(inView.y, -my, my)};
            // Uses the unclamped position, so the icon's top points from the view's middle to the
            // real place: a target straight right gives -90 degrees. This replaces any heading
            // turn.
            if (!(kept == inView)) turn = std::atan2(-inView.x, inView.y) * Mathf::Rad2Deg;
            // Back from view units to content units, because the icon is a child of the zoomed
            // content.
            p = {(kept.x - offset_.x) / Zoom, (kept.y - offset_.y) / Zoom};
        }
    }
    if (!Finite(p)) return;
    rt->anchoredPosition = p;
    t->localRotation = Quaternion::Euler(0, 0, turn);
    icon->SetActive(true);
}

void MiniMapView::Refresh() {
    if (!Content) return;
    if (Follow && !panned_) {
        // Following is not clamped to WorldSize, so the followed object stays in the middle even
        // at the ground's edge.
        const Vector2 o = CentringOffset(Follow->position());
        if (Finite(o)) offset_ = o;
    }
    Apply();
    std::vector<MiniMapItem*> items = Registry<MiniMapItem>::InWorld(gameObject()->world());
    // New icons are made in drawing order: areas under markers.
    std::stable_sort(items.begin(), items.end(), [](const MiniMapItem* a, const MiniMapItem* b) { return a->order < b->order; });
    for (MiniMapItem* item : items)
        if (item->viewMask & ViewMask) PlaceIcon(*item);
}

void MiniMapView::OnEnable() { Refresh(); }

void MiniMapView::Update() {
    if (!Pannable) return;
    const float notches = Input::mouseScrollDelta();
    if (notches == 0) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Vector2 mouse = Input::mousePosition();
    const Rect screen = rt->GetScreenRect();
    if (!screen.Contains(mouse)) return;
    const float scale = std::max(rt->ScreenScale(), 1e-6f);
    const Vector2 around{(mouse.x - screen.center().x) / scale, (mouse.y - screen.center().y) / scale};
    // Each notch multiplies the zoom: with ZoomStep 1.25, two notches give 1.5625 and one notch
    // back gives 0.8, which undoes a single step.
    ZoomBy(std::pow(ZoomStep, notches), around);
}

void MiniMapView::LateUpdate() { Refresh(); }

} // namespace engine
