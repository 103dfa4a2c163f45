#pragma once
// The farm's map: the corner minimap shown while driving (with its destination layer and the MAP
// button) and the full-screen map with its field and shop buttons, legend and marker buttons; the
// minimap items on the fields, shops, vehicles and machines. Numbers and places from data/map.json.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmLayout.h"
#include "scenes/FarmLook.h"
#include "scenes/FarmUiKit.h"

namespace farm {

class GameManager;
class MapController;

struct MapData {
    float scale = 1, minZoom = 0.6f, maxZoom = 4, zoomStep = 1.25f, cornerScale = 0.8f;
    std::vector<engine::Color> statusColors; // fresh, soiled, seeded, sprayed or ready, harvested
    std::vector<std::string> legend;         // one caption per colour
    engine::Color groundColor, roadColor, outsideColor, backgroundColor;
    int backgroundFadeRate = 60; // thousandths of full a frame
    engine::Color playerColor, harvesterColor, machineColor, shopColor, destinationColor;
    float playerIconSize = 26, machineIconSize = 10, shopIconSize = 14, destinationIconSize = 26;
    std::map<std::string, std::string> shopCaptions; // by the shop object's name
    UiSheet sheet;
};

// Read and checked before anything is built: DataError names the file and entry.
MapData LoadMapData(const DataFile& file);
MapData LoadMapData(); // data/map.json

// Adds the map to a farm built from `layout`, after its shops.
MapController* BuildFarmMap(engine::World& world, GameManager& gm, const FarmLayout& layout, const FarmLook& look,
                            const MapData& data);

} // namespace farm
