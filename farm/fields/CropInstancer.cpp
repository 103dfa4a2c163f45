#include "farm/fields/CropInstancer.h"

#include <cmath>

#include "farm/fields/Crop.h"
#include "farm/fields/InitializeCrops.h"

namespace farm {

namespace {

// Plants of a clump on a sunflower spiral, each turned and sized a little differently.
struct PlantSpot {
    float x, z, yaw, size;
};

PlantSpot Spot(int i, int n, float radius) {
    constexpr float kGoldenAngle = 2.39996323f;
    const float r = radius * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
    const float a = static_cast<float>(i) * kGoldenAngle;
    const float wobble = static_cast<float>((i * 37) % 11) / 10.f; // 0..1, fixed per plant
    return {r * std::cos(a), r * std::sin(a), static_cast<float>((i * 97) % 360), 0.85f + 0.3f * wobble};
}

engine::Color LookOf(engine::GameObject* crop) {
    auto* renderer = crop->GetComponentInChildren<engine::MeshRenderer>(true);
    return renderer && renderer->sharedMaterial ? renderer->sharedMaterial->color : engine::Color::white();
}

} // namespace

bool CropInstancer::Refresh() {
    if (!Field || !Plants) return false;
    scratch_.clear();
    for (engine::Transform* child : Field->transform()->children()) {
        engine::GameObject* go = child->gameObject();
        if (!go->activeInHierarchy() || !go->CompareTag("crop") || !go->GetComponent<Crop>()) continue;
        const engine::Vector3 p = child->localPosition;
        scratch_.push_back({{p.x, GroundHeight, p.z}, child->localScale.y, LookOf(go)});
    }
    if (scratch_ == shown_) return false;
    shown_.swap(scratch_);

    Plants->matrices.clear();
    Plants->colors.clear();
    Plants->visible.clear();
    Plants->matrices.reserve(shown_.size() * static_cast<size_t>(PlantsPerCrop));
    Plants->colors.reserve(Plants->matrices.capacity());
    for (const CropLook& crop : shown_)
        for (int i = 0; i < PlantsPerCrop; ++i) {
            const PlantSpot s = Spot(i, PlantsPerCrop, ClumpRadius);
            const float h = crop.size * PlantHeight * s.size;
            Plants->matrices.push_back(engine::Matrix4x4::TRS(crop.position + engine::Vector3{s.x, 0, s.z},
                                                              engine::Quaternion::Euler(0, s.yaw, 0), {h, h, h}));
            Plants->colors.push_back(crop.color);
        }
    Plants->MarkChanged();
    return true;
}

} // namespace farm
