#pragma once
// The farm scene (build index 1); the menu scene (index 0) is built by MenuScene.
#include "platform/anim/Animator.h"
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

// Pieces of the farm builder that tests build with too, so a test farm cannot drift from the game.
// A field as the farm lays it out: its root at the field's centre, tagged as the entrance, with the
// entrance trigger at its gate; the ground tiles (layout::FieldGround), a grid of parts `partSpacing`
// apart (inactive until a machine stands in the field) and the farm workers' holder. Its behaviour
// comes from the fields' builder, its entrance's reach from the machines' builder.
engine::GameObject* LayOutField(engine::World& world, engine::Transform* parent, const FieldLayout& f,
                                float partSpacing);
// A drivable vehicle's object as the farm lays it out (tractors and the harvester): body, controller at
// its top speed, camera settings, engine sound, box and driver seat.
engine::GameObject* BuildVehicleObject(engine::World& world, engine::Transform* parent, const VehicleLayout& v,
                                       const std::string& tag);
// The harvester's object as the farm lays it out: the vehicle object with the machines' switch, its
// tag label, its effects and the centre the selling point feels. Its work comes from the machines'
// builder.
engine::GameObject* BuildHarvesterObject(engine::World& world, engine::Transform* parent, const VehicleLayout& v,
                                         const engine::AnimatorControllerPtr& animation);
// The trigger behind a tractor where machines are hitched (the machines' builder gives it its behaviour).
engine::GameObject* AddAttachZone(engine::World& world, engine::GameObject* tractor);
// The switch between a machine's idle and working clips ("On").
engine::AnimatorControllerPtr MachineAnimation();
// A towed machine's object as the farm lays it out: its root box and body, its rigid body, its
// children in the layout of farm/gameplay/Layouts.h (body, tag with its labels, effects, off).
// Its behaviour comes from the machines' builder.
engine::GameObject* BuildMachineObject(engine::World& world, const std::string& name, engine::Transform* parent,
                                       engine::Vector3 at, engine::Vector3 eulerAngles,
                                       const engine::AnimatorControllerPtr& animation);

// The selling point: its trigger and the sides ("RightSide", "LeftSide") `sideOffset` to each side that
// tell from where the harvester came.
engine::GameObject* BuildSellingPoint(engine::World& world, const PlaceLayout& sp, float sideOffset);

} // namespace farm
