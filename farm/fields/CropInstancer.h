#pragma once
// Draws a field's crop plants in one instanced call: every crop is a clump of plants that follow
// its size and its look (grown, sprayed). Redrawn only when a crop was made, removed, grown or
// sprayed, so a field of thousands of plants costs a short walk over its crops per frame.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/MeshRenderer.h"

namespace farm {

class CropInstancer final : public engine::Component {
public:
    engine::Ref<engine::GameObject> Field; // the field object the crops grow under
    engine::Ref<engine::InstancedMeshRenderer> Plants;
    int PlantsPerCrop = 9;
    float ClumpRadius = 2.f;
    float PlantHeight = 1.5f; // metres, at crop size 1
    float GroundHeight = 0.03f;

    void LateUpdate() override { Refresh(); }
    // Brings the instances up to date with the crops; true when they changed.
    bool Refresh();

private:
    struct Tracked {
        engine::Ref<engine::GameObject> crop;
        engine::Ref<engine::MeshRenderer> look;
    };
    struct CropLook {
        engine::Vector3 position;
        float size;
        engine::Color color;
        bool operator==(const CropLook& o) const {
            return position == o.position && size == o.size && color == o.color;
        }
    };
    struct Spot {
        float x, z, size;
        engine::Vector3 right, up, forward; // the plant's turn
    };
    void Track();
    void PlaceSpots();

    std::vector<Tracked> tracked_;
    int trackedChildren_ = -1;
    std::vector<CropLook> shown_, scratch_;
    std::vector<Spot> spots_;
    int spotsCount_ = -1;
    float spotsRadius_ = -1;
};

} // namespace farm
