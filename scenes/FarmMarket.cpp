/*
 * Reads the market's figures, captions and layout into a MarketData, then furnishes panels that
 * the farm scene already has. LoadMarketData checks the shop count and rewards while reading, so
 * bad data stops the farm before BuildFarmMarket runs. The build finds its panels before it
 * changes the world, creates the ShopsManager, and ties the price board to it with crop buttons
 * and one row per shop. BuildJobPanels then fills the won and failed panels and gives the
 * GameManager a callback that turns job pay into market cash.
 */
#include "scenes/FarmMarket.h"

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/GameOverPanel.h"
#include "farm/market/GameWon.h"
#include "farm/market/SeedsRateList.h"
#include "farm/market/ShopsManager.h"
#include "platform/ui/SpriteLibrary.h"

namespace farm {

using engine::GameObject;
using engine::Transform;

namespace {

// Crop buttons of the price board, in the market's crop order.
const std::vector<std::string> kCropButtons{"CornButton",      "SunflowerButton", "RiceButton",
                                            "SugarcaneButton", "CottonButton",    "WheatButton"};

// ShopName, ShopPrice and ShopStatus are listed once although every shop has its own:
// BuildFarmMarket places each from the same entry and shifts the copy down to its row.
std::vector<std::string> BoardElements() {
    std::vector<std::string> names{"TimeForShops",     "ShopName",         "ShopPrice",
                                   "ShopStatus",       "TimeRemainingInPriceChangings",
                                   "BoardTotalCash",   "BoardTotalSC",     "BoardTotalGC",
                                   "WonProfileAvatar", "WonFieldStatus",   "WonNextJobStatus",
                                   "SCText",           "FailedProfileAvatar", "FailedFieldStatus"};
    names.insert(names.end(), kCropButtons.begin(), kCropButtons.end());
    return names;
}

// A null parent is reported like a missing child, so a farm without a GameWinPanel, which leaves
// the canvas null, ends in a DataError naming the first panel looked for.
Transform* Required(Transform* parent, const std::string& name) {
    Transform* t = parent ? parent->Find(name) : nullptr;
    if (!t) throw DataError("farm scene: no \"" + name + "\" to put the market in");
    return t;
}

// The pointer picture, upside down for a falling price.
engine::SpritePtr Pointer(const std::string& name, engine::Color tint, bool down) {
    engine::SpritePtr arrow = engine::SpriteLibrary::Get("arrow");
    auto sprite = std::make_shared<engine::Sprite>(engine::Sprite{name, nullptr, tint});
    // The pixels go into a new texture, so the library's shared arrow stays as it is. For a
    // falling price the rows are read from the other end: in a picture 4 high, row 0 takes row 3
    // and row 1 takes row 2. With no arrow picture the sprite keeps its tint and a null texture.
    if (arrow && arrow->texture) {
        const engine::Texture2D& from = *arrow->texture;
        auto texture = std::make_shared<engine::Texture2D>(from.width(), from.height());
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x)
                texture->SetPixel(x, down ? from.height() - 1 - y : y, from.GetPixel(x, y));
        texture->name = name;
        sprite->texture = texture;
    }
    return sprite;
}

engine::Text* Label(engine::World& world, const UiSheet& sheet, const std::string& name, Transform* parent) {
    return UiObject(world, sheet, name, parent)->AddComponent<engine::Text>();
}

// Zero is accepted, so a job may pay nothing. A negative amount fails on its own entry, because it
// would take cash away when paid out.
int Reward(const DataEntry& e) {
    const int v = e.Int();
    if (v < 0) e.Fail("expected a reward of 0 or more");
    return v;
}

void BuildJobPanels(engine::World& world, GameManager& gm, const MarketData& market, Transform* winPanel,
                    Transform* failPanel, Transform* doubleReward) {
    const UiSheet& sheet = market.sheet;
    const std::vector<engine::SpritePtr> avatars = AvatarPictures(market.avatarColors);
    gm.Rewards = market.rewards;
    // Captures nothing and calls a static method, so the GameManager can pay without holding a
    // pointer to the ShopsManager.
    gm.PayCash = [](int cash) { ShopsManager::Earn(Currency::Cash, cash); };

    auto* won = winPanel->gameObject()->AddComponent<GameWon>();
    won->SCText = Label(world, sheet, "SCText", winPanel);
    won->ProfileAvatar = UiObject(world, sheet, "WonProfileAvatar", winPanel)->AddComponent<engine::Image>();
    won->Avatars = avatars;
    won->FieldStatus = Label(world, sheet, "WonFieldStatus", winPanel);
    won->NextJobStatus = Label(world, sheet, "WonNextJobStatus", winPanel);
    // Stays null when the farm has no seeder.
    won->Seeder = gm.seeder ? gm.seeder->GetComponent<JobMachine>() : nullptr;
    won->DoubleReward = doubleReward->gameObject();

    auto* failed = failPanel->gameObject()->AddComponent<GameOverPanel>();
    failed->ProfileAvatar = UiObject(world, sheet, "FailedProfileAvatar", failPanel)->AddComponent<engine::Image>();
    failed->Avatars = avatars;
    failed->FieldStatus = Label(world, sheet, "FailedFieldStatus", failPanel);
}

} // namespace

// The pictures share one circle texture and differ only in tint. Names count from 1 while the list
// counts from 0, so colours[0] becomes Avatar1. Without the circle the sprites are still made,
// with a null texture, and the list keeps one entry per colour.
std::vector<engine::SpritePtr> AvatarPictures(const std::vector<engine::Color>& colours) {
    std::vector<engine::SpritePtr> out;
    engine::SpritePtr face = engine::SpriteLibrary::Get("circle");
    for (size_t i = 0; i < colours.size(); ++i)
        out.push_back(std::make_shared<engine::Sprite>(
            engine::Sprite{"Avatar" + std::to_string(i + 1), face ? face->texture : nullptr, colours[i]}));
    return out;
}

MarketData LoadMarketData() { return LoadMarketData(DataFile("market.json")); }

MarketData LoadMarketData(const DataFile& file) {
    const DataEntry root = file.root();
    MarketData m;
    m.totalShops = root["TotalShops"].Int();
    // The count drives how many objects the board gets: a name, a price and a pointer per shop, so
    // 64 shops already make 192.
    if (m.totalShops < 1 || m.totalShops > 64) root["TotalShops"].Fail("expected 1 to 64 shops");
    const DataEntry board = root["priceBoard"];
    m.rowStep = board["rowStep"].Float();
    m.risingColor = board["risingColor"].Colour();
    m.fallingColor = board["fallingColor"].Colour();
    const DataEntry ui = root["interface"];
    m.shopCaption = ui["shopCaption"].Text();
    const DataEntry rewards = root["jobRewards"];
    m.rewards.plowing = Reward(rewards["plowing"]);
    m.rewards.seeding = Reward(rewards["seeding"]);
    m.rewards.spraying = Reward(rewards["spraying"]);
    m.rewards.harvesting = Reward(rewards["harvesting"]);
    m.rewards.selling = Reward(rewards["selling"]);
    m.rewards.xpPerWonJob = Reward(rewards["xpPerWonJob"]);
    m.rewards.freeCoinsCash = Reward(rewards["freeCoinsCash"]);
    const DataEntry colours = ui["avatarColors"];
    // An empty list would leave the won and failed panels without a single avatar picture to show.
    if (colours.size() == 0) colours.Fail("expected at least one colour");
    for (size_t i = 0; i < colours.size(); ++i) m.avatarColors.push_back(colours[i].Colour());
    m.sheet = ReadUiSheet(ui, BoardElements(), kCropButtons);
    return m;
}

ShopsManager* BuildFarmMarket(engine::World& world, GameManager& gm, const FarmLayout& layout, const MarketData& market) {
    const UiSheet& sheet = market.sheet;
    // The canvas is reached through the won panel's parent, so GameWinPanel has to be set on the
    // GameManager before this runs. All the lookups below come before world.Build, and a missing
    // panel therefore throws with nothing added yet.
    Transform* canvas = gm.GameWinPanel ? gm.GameWinPanel->transform()->parent() : nullptr;
    Transform* seedsPanel = Required(canvas, "SeedsPanel");
    Transform* seedRates = Required(canvas, "SeedRatesButton");
    Transform* winPanel = Required(canvas, "GameWinPanel");
    Transform* failPanel = Required(canvas, "GameOverPanel");
    Transform* doubleReward = Required(winPanel, "DoubleRewardButton");

    ShopsManager* shops = nullptr;
    world.Build([&] {
        shops = world.CreateGameObject("ShopsManager")->AddComponent<ShopsManager>();
        shops->MinPrice = layout.minPrice;
        shops->MaxPrice = layout.maxPrice;
        shops->PriceRedrawSeconds = layout.priceRedrawSeconds;
        // The same number drives the row loop below, which keeps one board row for each shop.
        shops->TotalShops = market.totalShops;
        // The countdown sits under the price button, so a player sees when prices move.
        shops->TimeForShops = Label(world, sheet, "TimeForShops", seedRates->parent());

        auto* board = seedsPanel->gameObject()->AddComponent<SeedsRateList>();
        board->Shops = shops;
        board->IncreasingPointer = Pointer("IncreasingPointer", market.risingColor, false);
        board->DecreasingPointer = Pointer("DecreasingPointer", market.fallingColor, true);
        const std::vector<std::string>& seeds = ShopsManager::SeedNames();
        for (size_t i = 0; i < kCropButtons.size(); ++i) {
            engine::Button* button = UiButton(world, sheet, kCropButtons[i], seedsPanel);
            // Each button keeps its own copy of the seed name and a checked reference to the
            // board, so a click after the board is gone does nothing. SeedNames must hold at least
            // as many names as kCropButtons, in the same order, or a button would select the wrong
            // crop.
            button->onClick.AddListener([b = engine::Ref<SeedsRateList>(board), seed = seeds[i]] {
                if (b) b->SeedSelected(seed);
            });
        }
        for (int n = 0; n < market.totalShops; ++n) {
            // The offset grows with the index: with a rowStep of -42, shop 0 stays where the sheet
            // puts it and shop 2 moves by -84.
            const engine::Vector2 down{0, market.rowStep * n};
            engine::Text* name = Label(world, sheet, "ShopName", seedsPanel);
            name->text = market.shopCaption + std::to_string(n + 1);
            engine::Text* price = Label(world, sheet, "ShopPrice", seedsPanel);
            auto* pointer = UiObject(world, sheet, "ShopStatus", seedsPanel)->AddComponent<engine::Image>();
            pointer->preserveAspect = true;
            // The three are of different types, so they are cast to Component to share one loop.
            // Object names take the index from 0 while captions count from 1: the row with
            // ShopName0 reads as shop 1.
            for (engine::Component* c : {static_cast<engine::Component*>(name), static_cast<engine::Component*>(price),
                                         static_cast<engine::Component*>(pointer)}) {
                c->gameObject()->name += std::to_string(n);
                c->GetComponent<engine::RectTransform>()->anchoredPosition += down;
            }
            // Both lists grow once per pass, so index n means the same shop in each.
            board->shopsPrices.push_back(price);
            board->ShopStatus.push_back(pointer);
        }
        board->TimeRemainingInPriceChangings = Label(world, sheet, "TimeRemainingInPriceChangings", seedsPanel);
        board->TotalCash = Label(world, sheet, "BoardTotalCash", seedsPanel);
        board->TotalSC = Label(world, sheet, "BoardTotalSC", seedsPanel);
        board->TotalGC = Label(world, sheet, "BoardTotalGC", seedsPanel);

        BuildJobPanels(world, gm, market, winPanel, failPanel, doubleReward);
    });
    return shops;
}

} // namespace farm
