/*
 * Turns the crops under a field into per-instance matrices and colours for one instanced renderer.
 * Refresh rebuilds the crop list through Track when it is stale, then takes a snapshot of each
 * active crop's position, size and colour. Only a snapshot that differs from the last one shown
 * gets expanded, each crop into the clump layout from PlaceSpots.
 */
#include "farm/fields/CropInstancer.h"

#include <cmath>

#include "farm/fields/Crop.h"
#include "farm/gameplay/Tags.h"

namespace farm {

void CropInstancer::Track() {
    tracked_.clear();
    engine::Transform* root = Field->transform();
    for (engine::Transform* child : root->children()) {
        engine::GameObject* go = child->gameObject();
        if (!go->CompareTag(tags::Crop) || !go->GetComponent<Crop>()) continue;
        tracked_.push_back({go, go->GetComponentInChildren<engine::MeshRenderer>(true)});
    }
    // Counts every child, crop or not, because Refresh compares it with the field's whole child
    // count.
    trackedChildren_ = root->childCount();
}

void CropInstancer::PlaceSpots() {
    // Plants of a clump on a sunflower spiral, each turned and sized a little differently.
    constexpr float kGoldenAngle = 2.39996323f;
    spots_.clear();
    const int n = PlantsPerCrop;
    for (int i = 0; i < n; ++i) {
        // The square root spreads plants evenly over the disc: with 9 plants and radius 2, the
        // first sits at about 0.47 and the last at 1.94.
        const float r = ClumpRadius * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
        const float a = static_cast<float>(i) * kGoldenAngle;
        // Runs from 0 to 1, so sizes stay within 0.85 to 1.15; plant 1 gets 0.4, hence 0.97.
        const float wobble = static_cast<float>((i * 37) % 11) / 10.f;
        const engine::Quaternion turn = engine::Quaternion::Euler(0, static_cast<float>((i * 97) % 360), 0);
        spots_.push_back({r * std::cos(a), r * std::sin(a), 0.85f + 0.3f * wobble, turn * engine::Vector3::right(),
                          turn * engine::Vector3::up(), turn * engine::Vector3::forward()});
    }
    spotsCount_ = PlantsPerCrop;
    spotsRadius_ = ClumpRadius;
}

bool CropInstancer::Refresh() {
    if (!Field || !Plants) return false;
    bool current = Field->transform()->childCount() == trackedChildren_;
    // Catches a crop destroyed and another added between calls, which leaves the count equal.
    for (size_t i = 0; current && i < tracked_.size(); ++i) current = tracked_[i].crop != nullptr;
    if (!current) Track();

    scratch_.clear();
    for (const Tracked& t : tracked_) {
        // Hidden crops stay tracked, so they return without a new Track.
        if (!t.crop->activeInHierarchy()) continue;
        const engine::Transform* tr = t.crop->transform();
        const engine::Color color = t.look && t.look->sharedMaterial ? t.look->sharedMaterial->color : engine::Color::white();
        scratch_.push_back({{tr->localPosition.value().x, GroundHeight, tr->localPosition.value().z}, tr->localScale.value().y, color});
    }
    if (scratch_ == shown_) return false;
    // Swapping keeps both buffers' storage for the next call.
    shown_.swap(scratch_);

    if (spotsCount_ != PlantsPerCrop || spotsRadius_ != ClumpRadius) PlaceSpots();
    auto& matrices = Plants->matrices;
    auto& colors = Plants->colors;
    matrices.resize(shown_.size() * spots_.size());
    colors.resize(matrices.size());
    Plants->visible.clear();
    size_t k = 0;
    for (const CropLook& crop : shown_)
        for (const Spot& s : spots_) {
            const float h = crop.size * PlantHeight * s.size;
            float* m = matrices[k].m;
            // The turned axes scaled by the plant's height, with the translation in 12 to 14.
            m[0] = s.right.x * h, m[1] = s.right.y * h, m[2] = s.right.z * h, m[3] = 0;
            m[4] = s.up.x * h, m[5] = s.up.y * h, m[6] = s.up.z * h, m[7] = 0;
            m[8] = s.forward.x * h, m[9] = s.forward.y * h, m[10] = s.forward.z * h, m[11] = 0;
            m[12] = crop.position.x + s.x, m[13] = crop.position.y, m[14] = crop.position.z + s.z, m[15] = 1;
            colors[k++] = crop.color;
        }
    Plants->MarkChanged();
    return true;
}

} // namespace farm
