#pragma once
// Fields for the small test farms, built as the farm builds its own: laid out by the farm builder
// under "Fields", given their behaviour by the fields' builder and their entrance's reach by the
// machines' builder.
#include <array>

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

// A field's times for its four jobs (plough, seed, spray, harvest) in the test farms.
inline constexpr std::array<int, 4> kTestJobTimes{240, 260, 180, 300};

} // namespace farm::testing
