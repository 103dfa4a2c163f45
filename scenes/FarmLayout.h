#pragma once
// The farm as the designers laid it out in data/farm.json, read and checked before anything is built.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "farm/gameplay/FarmNames.h"
#include "platform/engine/Math.h"
#include "scenes/FarmDataFile.h"

namespace farm {

struct FieldLayout {
    std::string fieldName;
    engine::Vector2 center, size; // x, z
    fieldCurrentStatus status = fieldCurrentStatus::fresh;
    CropToGrow crop = CropToGrow::corn;
    engine::Vector2 entrance;
    std::array<int, 4> timeForJobs{};
};

struct VehicleLayout {
    std::string name;
    std::string objectName;
    engine::Vector3 position;
    float yaw = 0;
    float topSpeed = 15;
    float reverseTopSpeed = 15; // km/h, backing up
    float mass = 1000;
    float rightingSeconds = 3;  // lying on roof or side this long, it is set back on its wheels
    float rightingLift = 1;
    bool interpolate = false; // drawn smoothly between physics steps
    engine::Color color = engine::Color::white();
    bool unlocked = true;
    float cameraDistance = 8, cameraHeight = 3;
};

struct MachineLayout {
    std::string name;
    std::string objectName;
    JobToDo job = JobToDo::plowing;
    engine::Vector3 home, homeRotation;
    bool unlocked = false;
    float cameraDistance = 10, cameraHeight = 4;
    std::vector<engine::Vector3> hitch; // one per tractor
};

struct PlaceLayout {
    std::string name;
    engine::Vector3 position;
    engine::Vector2 size;
};

struct StripLayout {
    std::string name;
    engine::Vector2 center, size;
};

struct RectLayout {
    engine::Vector2 anchor, position, size;
};

struct FarmLayout {
    static constexpr int TractorCount = 6;

    engine::Vector3 groundCenter;
    engine::Vector2 groundSize;
    float savedPlaceReach = 100; // how far off the ground a saved place may lie and still count
    std::vector<StripLayout> roads;
    float fieldPartSpacing = 10;
    std::vector<FieldLayout> fields;
    std::vector<VehicleLayout> tractors;
    VehicleLayout harvester;
    std::vector<MachineLayout> machines; // plough, seeder, sprayer, trolley
    bool interpolateMachines = false;    // machines drawn smoothly between physics steps, like the vehicles
    std::vector<PlaceLayout> shops;
    PlaceLayout sellingPoint;
    float sellingSideOffset = 10;
    PlaceLayout seedShed;
    PlaceLayout machineShop;
    int minPrice = 0, maxPrice = 0, priceRedrawSeconds = 300;
    engine::Vector3 rescuePosition, rescueRotation;
    float rescueTopSpeed = 15;              // km/h
    float savePlaceSeconds = 30;            // the vehicles' places are saved this often
    float savePlaceAfterDetachSeconds = 2;  // and this long after a detach
    float cameraDistance = 8, cameraHeight = 3;
    std::vector<std::pair<engine::Vector2, engine::Vector2>> fences;
    std::vector<engine::Vector2> trees;

    engine::Vector2 referenceResolution{1280, 720};
    engine::Color jobOnColor, jobOffColor;
    std::map<std::string, RectLayout> rects;
    std::map<std::string, std::string> labels;

    const MachineLayout& Machine(JobToDo job) const;
    const RectLayout& Rect(const std::string& element) const;
    std::string Label(const std::string& element) const;
};

// Every interface element of the farm that has a place on screen.
extern const std::vector<std::string> kFarmInterfaceElements;
// The ones that carry a caption.
extern const std::vector<std::string> kFarmCaptionedElements;

// Throws DataError naming the file and entry for anything missing, mistyped or out of range.
FarmLayout LoadFarmLayout(const DataFile& file);
FarmLayout LoadFarmLayout(); // data/farm.json

} // namespace farm
