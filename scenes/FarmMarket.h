#pragma once
// The farm's market: the ShopsManager with the price range and countdown of data/farm.json, the
// shop count of data/market.json, the price board inside the seed price panel, and what the won
// and failed panels show and pay.
#include <string>
#include <vector>

#include "farm/gameplay/JobRewards.h"
#include "platform/engine/Engine.h"
#include "scenes/FarmLayout.h"
#include "scenes/FarmUiKit.h"

namespace farm {

class GameManager;
class ShopsManager;

struct MarketData {
    int totalShops = 6;
    float rowStep = -42;
    engine::Color risingColor, fallingColor;
    std::string shopCaption;
    JobRewards rewards;
    std::vector<engine::Color> avatarColors;
    UiSheet sheet;
};

// Read and checked before anything is built: DataError names the file and entry.
MarketData LoadMarketData(const DataFile& file);
// The avatars' pictures, "AvatarID" - 1 in this list.
std::vector<engine::SpritePtr> AvatarPictures(const std::vector<engine::Color>& colours);
MarketData LoadMarketData(); // data/market.json

// Adds the market and the job panels' contents to a farm built from `layout`; returns its
// ShopsManager.
ShopsManager* BuildFarmMarket(engine::World& world, GameManager& gm, const FarmLayout& layout, const MarketData& market);

} // namespace farm
