#pragma once
// The farm scene (build index 1) and, until the main menu is built, a small menu scene (index 0).
#include "platform/engine/Engine.h"
#include "scenes/FarmLayout.h"

namespace farm {

class GameManager;

inline constexpr int kMenuSceneIndex = 0;
inline constexpr int kFarmSceneIndex = 1;
inline constexpr const char* kMenuSceneName = "Menu";
inline constexpr const char* kFarmSceneName = "Farm";

// Registers the menu and farm scenes under their build indices.
void RegisterFarmScenes(engine::World& world);

// Builds the farm from data/farm.json; a bad file throws DataError before anything is created.
void BuildFarmScene(engine::World& world);
// Builds the farm from an already checked layout; returns the farm manager.
GameManager* BuildFarmScene(engine::World& world, const FarmLayout& layout);

} // namespace farm
