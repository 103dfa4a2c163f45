// The market in the real farm: designer numbers from the data files, the price board behind the
// seed price button, and a bad market file that keeps the farm from being built.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "farm/market/SeedsRateList.h"
#include "farm/market/ShopsManager.h"
#include "scenes/FarmMarket.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using nlohmann::json;

// Loads the real farm scene and compares what reaches the stored prices and the price board with
// the project's own data files. The first test reads its expected numbers from the same JSON
// through this helper, so it follows the designers' range and shop count. The fixture loads the
// scene, keeps the market it finds and then works the interface by object name. The last test
// feeds damaged copies of the market file to the loader, then points the whole farm at such a
// folder and expects no farm.
json RealData(const std::string& file) {
    std::ifstream in(std::string(TF_SOURCE_DIR) + "/data/" + file);
    return json::parse(in);
}

class MarketFarmTest : public testing::FarmTest {
protected:
    // Two frames let the scene's objects start before the lookup. The pointer stays null when no
    // farm was built, which the bad-file test relies on.
    void LoadFarm() {
        RegisterFarmScenes(world);
        world.LoadScene(kFarmSceneIndex);
        Frames(2);
        shops = world.FindObjectOfType<ShopsManager>();
    }
    void Press(const std::string& name) {
        GameObject* go = world.Find(name);
        ASSERT_NE(go, nullptr) << name;
        ASSERT_TRUE(go->GetComponent<engine::Button>()->Press()) << name;
    }
    // A missing object gives a readable marker instead of a null access, so a failed comparison
    // names what was not found.
    std::string TextOf(const std::string& name) {
        GameObject* go = world.Find(name);
        return go ? go->GetComponent<engine::Text>()->text : "(" + name + " not shown)";
    }
    ShopsManager* shops = nullptr;
};

TEST_F(MarketFarmTest, FirstFarmStartDrawsPricesFromTheDesignersRange) {
    const json prices = RealData("farm.json")["prices"];
    const int minPrice = prices["MinPrice"], maxPrice = prices["MaxPrice"];
    const int shopCount = RealData("market.json")["TotalShops"];
    LoadFarm();
    ASSERT_NE(shops, nullptr);
    EXPECT_EQ(shops->TotalShops, shopCount);
    EXPECT_EQ(keys::Timer.Get(), prices["redrawSeconds"].get<int>());
    for (int n = 0; n < shopCount; ++n)
        for (const std::string& seed : ShopsManager::SeedNames()) {
            const int p = keys::Price(*ShopsManager::PriceKeyOf(seed), n).Get();
            EXPECT_GE(p, minPrice) << seed << n;
            // The upper end is exclusive: MaxPrice itself must not be drawn.
            EXPECT_LT(p, maxPrice) << seed << n;
        }
    Seconds(1.0);
    // One second is one tick, so the label stands one below the full interval.
    EXPECT_EQ(TextOf("TimeForShops"), ShopsManager::CountdownText(prices["redrawSeconds"].get<int>() - 1));
}

TEST_F(MarketFarmTest, ThePriceButtonOpensTheBoardAndCropButtonsSwitchIt) {
    ShopsManager::TotalCash().Set(4321);
    LoadFarm();
    Press("SeedRatesButton");
    EXPECT_TRUE(GameManager::FreezeGamePlay);
    EXPECT_EQ(TextOf("BoardTotalCash"), "4321");
    EXPECT_EQ(TextOf("ShopName0"), "SHOP 1");
    EXPECT_EQ(TextOf("ShopName5"), "SHOP 6");
    // Position 0 makes rfind test the start alone, as the time that follows depends on how long
    // the scene has run.
    EXPECT_EQ(TextOf("TimeRemainingInPriceChangings").rfind("SEEDS PRICES WILL BE UPDATED IN ", 0), 0u);
    // Corn is the crop shown when nothing has been chosen yet. Index 2 is the third shop.
    EXPECT_EQ(TextOf("ShopPrice2"), std::to_string(shops->CornPrices[2]));
    Press("WheatButton");
    EXPECT_EQ(TextOf("ShopPrice2"), std::to_string(shops->WheatPrices[2]));
    auto* pointer = world.Find("ShopStatus4")->GetComponent<engine::Image>();
    EXPECT_EQ(pointer->sprite->name, "IncreasingPointer") << "first prices all rose from nothing";
    Press("CloseSeedsButton");
    EXPECT_FALSE(GameManager::FreezeGamePlay);
}

TEST_F(MarketFarmTest, BadMarketEntriesAreNamedAndBuildNoFarm) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tf_market_data_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* pointer;
        json value; // null: removed
        const char* message;
    };
    const Case cases[] = {
        {"/TotalShops", 0, "data/market.json: TotalShops: expected 1 to 64 shops"},
        {"/TotalShops", "six", "data/market.json: TotalShops: expected a whole number"},
        {"/priceBoard/risingColor", "green", "data/market.json: priceBoard.risingColor: expected a colour"},
        {"/interface/rects/ShopPrice", nullptr, "data/market.json: interface.rects.ShopPrice: missing"},
        {"/interface/labels/WheatButton", nullptr, "data/market.json: interface.labels.WheatButton: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        // Read afresh for each case, so one case's damage does not carry into the next.
        json data = RealData("market.json");
        const json::json_pointer at(c.pointer);
        // Erasing needs the parent object: for /interface/rects/ShopPrice that is
        // /interface/rects, and back() is ShopPrice.
        if (c.value.is_null()) data[at.parent_pointer()].erase(at.back());
        else data[at] = c.value;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the loader opens it.
        std::ofstream(dir / "market.json") << data.dump();
        // Stays as it is if nothing is thrown, and then the comparison below fails.
        std::string error = "(no error)";
        try {
            LoadMarketData(DataFile("data/market.json", (dir / "market.json").string()));
        } catch (const DataError& e) {
            error = e.what();
        }
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }

    // The whole farm: nothing is built.
    for (const char* file : {"farm.json", "adverts.json", "menu.json"})
        fs::copy_file(std::string(TF_SOURCE_DIR) + "/data/" + file, dir / file, fs::copy_options::overwrite_existing);
    // The folder still holds the last case's market file, the one without the WheatButton label.
    // The other three files are good copies, so the market file alone stops the build.
    setenv("TF_DATA_DIR", dir.c_str(), 1);
    LoadFarm();
    // The environment outlives this test, so the variable must go before another test loads a farm
    // in the same process.
    unsetenv("TF_DATA_DIR");
    fs::remove_all(dir);
    EXPECT_EQ(world.FindObjectOfType<GameManager>(), nullptr);
    EXPECT_EQ(shops, nullptr);
}

} // namespace
} // namespace farm
