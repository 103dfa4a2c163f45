#pragma once
// A map of the ground drawn in the interface: a content rectangle (the map's pictures and the items'
// icons) moved and scaled inside this object's rectangle, which clips it. A world point (x, y, z)
// lies on the content at Scale x ((x, z) - WorldCentre) reference pixels from its centre, so the
// content offset that centres a point is -Zoom x Scale x ((x, z) - WorldCentre). A view either
// follows an object (the corner minimap) or is centred once and then panned and zoomed by the
// player (the full-screen map).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class MiniMapItem;
class RectTransform;
class Transform;

class MiniMapView final : public Component {
public:
    // The content moved inside the view; the icons go into it, above what it already holds.
    Ref<RectTransform> Content;
    // Kept in the middle of the view while set, until the player pans.
    Ref<Transform> Follow;
    // The world point (x, z) drawn at the content's centre, and reference pixels per metre at zoom 1.
    Vector2 WorldCentre{0, 0};
    float Scale = 1.f;
    // The ground the map covers (metres, x by z); panning keeps the view's middle on it. 0: no limit.
    Vector2 WorldSize{0, 0};
    float Zoom = 1.f;
    float MinZoom = 0.5f, MaxZoom = 4.f;
    // The items drawn: those whose viewMask shares a bit with this.
    int ViewMask = 1;
    // The player may drag it and zoom it with the mouse wheel (ZoomStep per notch).
    bool Pannable = false;
    float ZoomStep = 1.25f;
    // Marker icons kept this far inside the border (reference pixels).
    float BorderMargin = 12.f;

    // Where a world point lies on the content, in reference pixels from its centre.
    Vector2 MapPosition(Vector3 world) const;
    // The content offset that shows `world` in the middle of the view at the current zoom.
    Vector2 CentringOffset(Vector3 world) const;
    Vector2 Offset() const { return offset_; }
    // Shows `world` in the middle (and goes on following, if it follows).
    void CentreOn(Vector3 world);
    // Moves the content by `delta` reference pixels, keeping the view's middle on the ground.
    void PanBy(Vector2 delta);
    // Multiplies the zoom (kept within MinZoom..MaxZoom) keeping the point under `around` (view
    // reference pixels from its centre) where it is.
    void ZoomBy(float factor, Vector2 around = {});
    bool Panned() const { return panned_; }
    // The world point (x, z) shown at a point of the view (reference pixels from its centre).
    Vector2 WorldAt(Vector2 viewPoint) const;

    // Places every icon now (the views also do it after each frame's updates).
    void Refresh();

    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

private:
    Vector2 offset_{0, 0};
    bool panned_ = false;
    void Apply() const;
    void ClampOffset();
    void PlaceIcon(MiniMapItem& item);
    GameObject* MakeIcon(MiniMapItem& item);
};

} // namespace engine
