#pragma once
// The fields' part of the farm scene: the field behaviour, countdown and look on every field the
// farm builder laid out, from data/fields.json.
#include <array>

#include "farm/fields/FieldLooks.h"
#include "farm/fields/InitializeCrops.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmLayout.h"

namespace farm {

class GameManager;

inline constexpr const char* kCropTemplate = "Crop";

struct FieldsData {
    int sprayingMinutesToCount = 60;
    int harvestingMinutesToCount = 60;
    std::array<GroundLook, InitializeCrops::PhaseCount> ground;
    float groundRepeat = 1;
    engine::Color cropColor, sprayedCropColor;
    engine::Vector3 cropColliderSize;
    int plantsPerCrop = 1;
    float clumpRadius = 0, plantHeight = 1;
    float plantFarDistance = 0; // metres from the eye past which plants are drawn as one-triangle stand-ins
};

// Throws DataError naming the file and entry for anything missing, mistyped or out of range.
FieldsData LoadFieldsData(const DataFile& file);
FieldsData LoadFieldsData(); // data/fields.json

// Puts InitializeCrops and RealTimer on each field under the farm's "Fields" object, gives the
// ground tiles their renderers, registers the crop template and lists the fields in the manager.
void BuildFieldsInScene(engine::World& world, GameManager& gm, const FarmLayout& layout, const FieldsData& data);
void BuildFieldsInScene(engine::World& world, GameManager& gm, const FarmLayout& layout); // data/fields.json

} // namespace farm
