/*
 * Holds a ribbon's points and look, and keeps the component registered while it is enabled;
 * RibbonPoints turns these settings into drawable points.
 */
#pragma once
// A ribbon through fixed points (route previews, markers), in world space or the object's space.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/engine/Registry.h"
#include "platform/render/Ribbon.h"

namespace engine {

class LineRenderer final : public Component, public Registered<LineRenderer> {
public:
    std::vector<Vector3> positions;
    // Widths and colours blend by point index, not by distance along the line.
    float startWidth = 0.2f;
    float endWidth = 0.2f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    // Takes effect only from three points on.
    bool loop = false;
    bool useWorldSpace = true;
    LineAlignment alignment = LineAlignment::View;
    MaterialPtr material;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows the list when the index is past its end; negative indices are ignored.
    void SetPosition(int index, Vector3 p);
    std::vector<RibbonPoint> RibbonPoints() const;

    void OnEnable() override { Registry<LineRenderer>::Add(this); }
    void OnDisable() override { Registry<LineRenderer>::Remove(this); }
    void OnDestroy() override { Registry<LineRenderer>::Remove(this); }
};

} // namespace engine
