#pragma once
// Something in the world that the map views draw: a marker that follows its object (the player's
// arrow, a destination pin) or an area of the ground (a field). Enabled items are drawn; a disabled
// item's icons are hidden. Each view that shows the item gives it an icon of its own.
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Texture2D.h"

namespace engine {

class MiniMapView;
class Image;

class MiniMapItem final : public Component, public Registered<MiniMapItem> {
public:
    // The icon's picture (null: a plain block) and colour.
    SpritePtr icon;
    Color iconColor = Color::white();
    // Reference pixels of a marker, whatever the view's zoom.
    Vector2 iconSize{16, 16};
    // When above zero the icon covers this much ground (metres, x by z) and grows with the zoom.
    Vector2 areaSize{0, 0};
    // The icon turns with the object's heading (the player's arrow).
    bool turnsWithObject = false;
    // Off-view the icon waits at the view's border, pointing the way (a destination pin).
    bool keepInsideView = false;
    // The views that draw it: a view draws the items whose mask shares a bit with its own.
    int viewMask = ~0;
    // Icons of lower order are drawn first (areas under markers).
    int order = 0;

    void SetIconColor(Color c);
    Color IconColor() const { return iconColor; }
    bool IsEnabled() const { return enabled(); }
    void SetItemEnabled(bool on) { SetEnabled(on); }
    // Enables the item and shows its icons at once, before the views' next update.
    void Show();

    // The icon this item has in `view`, or null.
    GameObject* IconIn(const MiniMapView* view) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class MiniMapView;
    std::vector<std::pair<Ref<MiniMapView>, Ref<GameObject>>> icons_;
    void ShowIcons(bool shown) const;
};

} // namespace engine
