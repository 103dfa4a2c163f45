/*
 * Keeps an item's registration and its per-view icons in step with its enabled state. Enabling
 * registers it for the views to find, disabling hides the icons but keeps them for reuse, and
 * destruction destroys them.
 */
#include "platform/minimap/MiniMapItem.h"

#include "platform/engine/World.h"
#include "platform/minimap/MiniMapView.h"
#include "platform/ui/Image.h"

namespace engine {

void MiniMapItem::SetIconColor(Color c) {
    iconColor = c;
    for (const auto& [view, icon] : icons_)
        if (auto* image = icon ? icon->GetComponent<Image>() : nullptr) image->color = c;
}

void MiniMapItem::Show() {
    SetEnabled(true);
    // OnEnable only registers the item, so icons hidden by an earlier disable are shown here;
    // before any view has placed it there are none.
    ShowIcons(true);
}

GameObject* MiniMapItem::IconIn(const MiniMapView* view) const {
    for (const auto& [v, icon] : icons_)
        if (v.get() == view) return icon.get();
    return nullptr;
}

void MiniMapItem::ShowIcons(bool shown) const {
    for (const auto& [view, icon] : icons_)
        if (icon) icon->SetActive(shown);
}

void MiniMapItem::OnEnable() { Registry<MiniMapItem>::Add(this); }

void MiniMapItem::OnDisable() {
    Registry<MiniMapItem>::Remove(this);
    ShowIcons(false);
}

void MiniMapItem::OnDestroy() {
    Registry<MiniMapItem>::Remove(this);
    for (const auto& [view, icon] : icons_)
        if (icon) gameObject()->world().Destroy(icon.get());
    icons_.clear();
}

} // namespace engine
