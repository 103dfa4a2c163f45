#pragma once
// A ribbon following the object: while `emitting`, a point is dropped every `minVertexDistance`
// the object moves; points older than `time` seconds (scaled time) age out. The ribbon runs from
// the object (start width and colour) to the oldest point (end width and colour).
#include <deque>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/engine/Registry.h"
#include "platform/render/Ribbon.h"

namespace engine {

class TrailRenderer final : public Component, public Registered<TrailRenderer> {
public:
    float time = 5.f;
    float startWidth = 1.f;
    float endWidth = 1.f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    float minVertexDistance = 0.1f;
    bool emitting = true;
    LineAlignment alignment = LineAlignment::View;
    int smoothing = 2;          // Catmull-Rom points added between two trail points
    MaterialPtr material;       // optional texture; colours come from the points

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const;
    // The points to draw, newest (the object itself while emitting) first.
    std::vector<RibbonPoint> RibbonPoints() const;

    void OnEnable() override;
    void OnDisable() override { Registry<TrailRenderer>::Remove(this); }
    void OnDestroy() override { Registry<TrailRenderer>::Remove(this); }
    void LateUpdate() override;

private:
    struct Point {
        Vector3 position;
        double time;
    };
    std::deque<Point> points_; // oldest first
};

} // namespace engine
