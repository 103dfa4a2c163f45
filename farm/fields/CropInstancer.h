#pragma once
// Draws a field's crop plants in one instanced call: every crop is a clump of plants that follow
// its size and its look (grown, sprayed). Only redrawn when a crop was made, removed, grown or
// sprayed, so a field of thousands of plants costs a walk over its crops per frame.
#include <vector>

#include "farm/fields/FieldPlatform.h"
#include "platform/render/InstancedMeshRenderer.h"

namespace farm {

class InitializeCrops;

class CropInstancer final : public engine::Component {
public:
    engine::Ref<InitializeCrops> Field;
    engine::Ref<engine::InstancedMeshRenderer> Plants;
    int PlantsPerCrop = 9;
    float ClumpRadius = 2.f;
    float PlantHeight = 1.5f; // metres, at crop size 1
    float GroundHeight = 0.03f;

    void LateUpdate() override { Refresh(); }
    // Brings the instances up to date with the crops; true when they changed.
    bool Refresh();

private:
    struct CropLook {
        engine::Vector3 position;
        float size;
        engine::Color color;
        bool operator==(const CropLook& o) const {
            return position == o.position && size == o.size && color == o.color;
        }
    };
    std::vector<CropLook> shown_;
    std::vector<CropLook> scratch_;
};

} // namespace farm
