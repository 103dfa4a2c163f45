#pragma once
// The farm's shops: a Shop on every drive-in zone (the seed shops, the machine shop, the seed shed
// and the selling point) with its marker, the harvester's unloading pipe and the selling point's
// crate, and the shop screens (seed shop, machine shop, sale result, seed storage) with their
// wallet header, coin converter and pop-ups; numbers and places from data/shops.json.
#include <map>
#include <string>

#include "farm/gameplay/Braking.h"
#include "platform/engine/Engine.h"
#include "scenes/FarmLayout.h"
#include "scenes/FarmLook.h"
#include "scenes/FarmUiKit.h"

namespace farm {

class GameManager;
class ShopsManager;

struct ShopsData {
    std::map<std::string, int> machinePrices; // by machine name: "seeder", "sprayer", "harvestor"
    int cashPerGC = 999, cashPerSC = 99;
    int xpPerMachine = 12;
    float saleSeconds = 15;
    int saleXP = 25;
    float rearmMargin = 5;
    Braking braking;
    float markerHeight = 9, markerSize = 1.6f, markerSpinSeconds = 4;
    engine::Color markerColor;
    engine::Vector3 pipePosition;
    float pipeLength = 3.6f, pipeSwingSeconds = 1.5f;
    engine::Vector3 cratePosition, crateSize;
    engine::Color crateColor;
    float cardStep = 235, rowStep = -72;
    std::map<std::string, int> seedLoads;            // sacks in one load, by seed name
    std::map<std::string, engine::Color> seedColours; // the sacks' colour, by seed name
    engine::Vector3 loadPosition;                     // of the seeder's load on the seeder
    engine::Color highlightColor;
    float cropStep = 150, seedRowStep = -35;
    UiSheet sheet;
    std::map<std::string, std::string> captions;

    const std::string& Caption(const std::string& name) const;
};

// Read and checked before anything is built: DataError names the file and entry.
ShopsData LoadShopsData(const DataFile& file);
ShopsData LoadShopsData(); // data/shops.json

// Every seed shop needs its row of prices: the market's TotalShops must cover them.
void CheckSeedShops(const FarmLayout& layout, int totalShops);

// Adds the shops to a farm built from `layout`, after its market.
void BuildFarmShops(engine::World& world, GameManager& gm, const FarmLayout& layout, ShopsManager* market,
                    const ShopsData& data, const FarmLook& look);

} // namespace farm
