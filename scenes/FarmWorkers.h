#pragma once
// The farm's living part: workers in every field's "Farmers" holder and cows in the pasture, real
// jointed figures with a walk and their work, from data/workers.json.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmLayout.h"

namespace farm {

inline constexpr const char* kWorkerPlantTemplate = "WorkerPlant";

struct WorkerPlan {
    std::string work;                        // "PullPlant", "PlantingPlant" or "Watering"
    std::vector<engine::Vector2> waypoints;  // metres from the field's centre, +z towards its gate
    bool onlyDoWork = false;
    engine::Vector2 position;                // where one that only works stands
    float yaw = 0;
};

struct CowPath {
    float speed = 1;
    std::vector<engine::Vector2> waypoints;  // metres from the pasture's centre
};

struct CowCircle {
    engine::Vector2 center;
    float radius = 4;
    float turnSpeed = 0.25f;                 // radians a second; below 0 the other way round
};

struct WorkersData {
    float speed = 1.4f, timeForWork = 5, plantAppearsAfter = 1, letGoAfter = 3, pulledPlantLies = 5;
    int plantsKept = 8;
    float handReach = 0.45f;                 // how far ahead of its feet a worker's hand reaches the ground
    std::vector<engine::Color> shirts;
    std::vector<WorkerPlan> fieldWorkers;
    engine::Vector2 pasture;
    std::vector<CowPath> walkers;
    std::vector<CowCircle> circlers;
};

// Throws DataError naming the file and entry for anything missing, mistyped or out of range.
WorkersData LoadWorkersData(const DataFile& file);
WorkersData LoadWorkersData(); // data/workers.json

// Runs inside the farm's build, after the fields are laid out.
void BuildFarmWorkers(engine::World& world, const FarmLayout& layout, const WorkersData& data);
void BuildFarmWorkers(engine::World& world, const FarmLayout& layout); // data/workers.json

} // namespace farm
