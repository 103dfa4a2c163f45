#pragma once
// Dresses the farm that the builder laid out: models on every vehicle, machine and building, ground,
// roads, trees and fences, sky, sun and fog, the follow camera's lens, the vehicles' rigs, driver
// figures and engine sounds, the on-screen driving controls and the interface's look. Runs inside
// the farm's build, after the builder, so every object it dresses is there.
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "scenes/FarmLayout.h"
#include "scenes/FarmLook.h"

namespace farm {

class GameManager;

void DressFarm(engine::World& world, GameManager& gm, const FarmLayout& layout, const FarmLook& look);

// The parts, each in its own file.
void DressFarmWorld(engine::World& world, GameManager& gm, const FarmLayout& layout, const FarmLook& look);
void DressFarmVehicles(engine::World& world, GameManager& gm, const FarmLayout& layout, const FarmLook& look);
void DressFarmInterface(engine::World& world, GameManager& gm, const FarmLayout& layout, const FarmLook& look);
// Texts that other parts of the farm added to the interface and left in the toolkit's plain type get
// the type of the panel they sit on, or the heads-up type over the farm.
void DressFarmTexts(GameManager& gm, const FarmLook& look);

// Sky colours, fog, ambient light and the sun of a look (the menu's backdrop uses them too).
void DressSky(engine::World& world, const FarmLook& look);
// Speckled grass tinting its mesh's own colours, repeated `repeat` times across.
engine::MaterialPtr GrassMaterial(float repeat);
// A patchy grass plane of `size` (x, z) centred under `parent`.
engine::GameObject* BuildMeadow(engine::World& world, engine::Vector2 size, const LandLook& look,
                                engine::Transform* parent);

// One of the audio layer's stock sounds, made once and shared.
engine::AudioClipPtr StockSound(const std::string& name);

} // namespace farm
