#pragma once
// How the farm looks and sounds, as the designers set it in data/farm_look.json: sky, sun and fog,
// the follow camera's lens, ground, roads and buildings, the vehicles' rigs on their models, the
// on-screen driving controls and the interface's colours and type sizes.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmLayout.h"

namespace farm {

struct SkyLook {
    engine::Color zenith, horizon, ambientSky, ambientGround, fog;
    float ambientIntensity = 1, fogStart = 0, fogEnd = 300;
};

struct SunLook {
    engine::Vector3 rotation;
    engine::Color color;
    float intensity = 1, shadowStrength = 0.7f, shadowDistance = 90;
};

struct LensLook {
    float fieldOfView = 60, nearClip = 0.3f, farClip = 1000, lookHeight = 1;
};

struct LandLook {
    engine::Color grass, grassVariation, road, roadEdge, fieldGrass;
    int segments = 80;
    float meadowScale = 2; // the meadow drawn this many times the farm's ground, out to the hills
    float grassTile = 4; // metres of ground one repeat of the grass texture covers
};

struct BarnLook {
    engine::Vector3 position;
    float yaw = 0;
};

struct HillLook {
    engine::Vector2 center;
    float radius = 50, height = 20;
};

struct BuildingsLook {
    std::vector<BarnLook> barns;
    BarnLook farmhouse;
    std::vector<engine::Vector2> hayBales;
    std::vector<HillLook> hills; // around the farm, beyond the fence
    engine::Color houseWalls, houseRoof, hay, hill;
    std::vector<engine::Color> shopAwnings; // one per shop, repeated when shorter
    float shopYaw = 0, seedShedYaw = 0, sellingPointYaw = 0;
    engine::Color barnWalls, barnRoof, shedWalls, shedRoof, shopWalls, silo, fenceWood;
    std::map<JobToDo, engine::Color> machineBodies; // the towed machines' paint, by job
    std::vector<engine::Color> leaves;
    float treeHeightMin = 5, treeHeightMax = 9;
};

// How a vehicle sits on its model: chassis box, weight centre, suspension and drive.
struct RigLook {
    engine::Vector3 colliderCenter, colliderSize, centerOfMass;
    float suspensionRestLength = 0.3f, suspensionStiffness = 30, suspensionDamping = 3, tyreGrip = 2;
    float engineTorque = 700, brakeForce = 15000, maxSteerAngle = 35;
    engine::Vector3 seat; // where the driver sits
};

struct ControlLook {
    std::string kind; // gas, brake, left, right, gasPedal, brakePedal, steeringWheel
    RectLayout rect;
};

struct SoundLook {
    float engineVolume = 0.6f, engineHearingDistance = 12, ambienceVolume = 0.15f, panelVolume = 0.8f;
};

// A look for interface elements: picture, colours, type.
struct UiStyle {
    std::string sprite; // a SpriteLibrary name, "" for a plain block
    engine::Color color, textColor;
    int fontSize = 28;
    bool bold = false;
    bool shadow = false;
};

struct FarmLook {
    SkyLook sky;
    SunLook sun;
    LensLook lens;
    LandLook ground;
    BuildingsLook buildings;
    RigLook tractorRig, harvesterRig;
    std::vector<engine::Color> driverShirts; // one driver figure per avatar
    std::vector<std::vector<ControlLook>> controlLayouts; // four, by "ControlID"
    SoundLook sounds;
    std::map<std::string, UiStyle> styles;

    const UiStyle& Style(const std::string& name) const;
};

// The interface styles every farm look must have.
extern const std::vector<std::string> kFarmStyles;

// Throws DataError naming the file and entry for anything missing, mistyped or out of range.
FarmLook LoadFarmLook(const DataFile& file);
FarmLook LoadFarmLook(); // data/farm_look.json

// Interface styles read from a "styles" entry (also used by the menu).
std::map<std::string, UiStyle> ReadUiStyles(const DataEntry& styles, const std::vector<std::string>& required);

} // namespace farm
