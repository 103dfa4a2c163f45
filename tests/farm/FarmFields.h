#pragma once
// Fields for the small test farms, built as the farm builds its own: laid out by the farm builder
// under "Fields", given their behaviour by the fields' builder and their entrance's reach by the
// machines' builder.
#include <string>

#include "farm/gameplay/GameManager.h"
#include "scenes/FarmScene.h"
#include "scenes/FieldsInScene.h"
#include "scenes/MachinesInScene.h"

namespace farm::testing {

// Runs inside the world's build; the fields come after the manager, as on the farm.
inline void BuildFarmFields(engine::World& world, GameManager& gm, const FarmLayout& layout) {
    engine::GameObject* holder = world.CreateGameObject("Fields");
    for (const FieldLayout& f : layout.fields) LayOutField(world, holder->transform(), f, layout.fieldPartSpacing);
    BuildFieldsInScene(world, gm, layout, LoadFieldsData());
    for (const FieldLayout& f : layout.fields) CoverField(world, f);
}

// A field of the test farms centred at `center` (x, z) with `size`, its gate on the lane 5 m off its
// -z edge as on the farm, and the same times for its four jobs (plough, seed, spray, harvest).
inline FieldLayout TestField(const std::string& name, fieldCurrentStatus status, CropToGrow crop,
                             engine::Vector2 center, engine::Vector2 size) {
    FieldLayout f;
    f.fieldName = name;
    f.status = status;
    f.crop = crop;
    f.timeForJobs = {240, 260, 180, 300};
    f.center = center;
    f.size = size;
    f.entrance = {center.x, center.y - size.y / 2 - 5};
    return f;
}

} // namespace farm::testing
