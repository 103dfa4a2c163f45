// Seed prices: first setup, re-draws with their direction flags, the countdown that runs only
// while the farm's market exists, and the price board.
#include <set>

#include "farm/market/SeedsRateList.h"
#include "farm/market/ShopsManager.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;

// Runs the market in a bare world and follows prices from a draw into the stored keys, the
// market's arrays and the price board. A first start draws, while a start with the first-time flag
// stored loads the old prices, so tests prepare a state by writing keys before they open a market.
// The countdown is a stored key too: it drops once per second of game time and draws again at its
// end. The board takes its prices when it opens or a crop is chosen, so a later draw does not
// reach it by itself.
class MarketTest : public testing::FarmTest {
protected:
    // A market object as the farm has one; `setUp` adjusts its numbers before it starts.
    ShopsManager* OpenMarket(const std::function<void(ShopsManager&)>& setUp = {}) {
        ShopsManager* m = nullptr;
        world.Build([&] {
            GameObject* go = world.CreateGameObject("ShopsManager");
            m = go->AddComponent<ShopsManager>();
            m->TimeForShops = world.CreateGameObject("TimeForShops")->AddComponent<engine::Text>();
            // Runs before the first step, so a changed range, shop count or menu flag already
            // applies to the first draw.
            if (setUp) setUp(*m);
        });
        world.Step(0.02f);
        return m;
    }
    // The step after Destroy lets the removal take effect before a test opens another market on
    // the same stored keys.
    void CloseMarket(ShopsManager* m) {
        engine::Destroy(m->gameObject());
        world.Step(0.02f);
    }
    // Every stored price, in shop then crop order.
    static std::vector<int> StoredPrices(int shops = 6) {
        std::vector<int> out;
        for (int n = 0; n < shops; ++n)
            for (const std::string& seed : ShopsManager::SeedNames())
                out.push_back(keys::Price(*ShopsManager::PriceKeyOf(seed), n).Get());
        return out;
    }
    // Same order as StoredPrices, so an index means the same shop and crop in both lists. With six
    // crops, index 8 is shop 1's third crop.
    static std::vector<int> StoredFlags(int shops = 6) {
        std::vector<int> out;
        for (int n = 0; n < shops; ++n)
            for (const std::string& seed : ShopsManager::SeedNames())
                out.push_back(keys::PriceStatus(*ShopsManager::PriceKeyOf(seed), n).Get());
        return out;
    }
};

TEST_F(MarketTest, FirstSetupDrawsEveryPriceInRangeFromTheGamesRandomSource) {
    // Seeded before the market opens, because the first draw happens while it starts.
    world.services.random.Seed(7);
    ShopsManager* m = OpenMarket(); // scene arrays left empty: the market sizes them
    // Still the full interval: the single step of 0.02 seconds is too short for a tick.
    EXPECT_EQ(keys::Timer.Get(), 300);
    EXPECT_EQ(keys::FirstTime.Get(), 1);
    const std::vector<int> prices = StoredPrices();
    // Six shops times six crops.
    ASSERT_EQ(prices.size(), 36u);
    for (int p : prices) {
        EXPECT_GE(p, 999);
        EXPECT_LE(p, 2998);
    }
    // More than one distinct value shows that each price is not just a copy of a single draw.
    EXPECT_GT(std::set<int>(prices.begin(), prices.end()).size(), 1u);
    for (int f : StoredFlags()) EXPECT_EQ(f, 1) << "every price rose from the scene's zeros";
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(m->CornPrices[n], keys::Price("CornPrice", n).Get());
        EXPECT_EQ(m->WheatPrices[n], keys::Price("WheatPrice", n).Get());
    }
    // This key ends in Prices, unlike CornPrice or WheatPrice. Keys are matched by spelling, so
    // the singular form would read a different, empty entry.
    EXPECT_EQ(keys::Price("SunFlowerPrices", 5).Get(), m->SunFlowerPrices[5]);

    // The same seed gives the same farm.
    testing::ResetProcess();
    // The prices must be drawn anew here. With the first-time flag still stored, this market would
    // load the old ones and the comparison would prove nothing.
    engine::World again;
    again.services.random.Seed(7);
    again.Build([&] { again.CreateGameObject("ShopsManager")->AddComponent<ShopsManager>(); });
    again.Step(0.02f);
    EXPECT_EQ(StoredPrices(), prices);
}

TEST_F(MarketTest, DesignerRangeAndShopCountAreHonoured) {
    OpenMarket([](ShopsManager& m) {
        m.MinPrice = 200;
        m.MaxPrice = 202;
        m.TotalShops = 2;
        m.PriceRedrawSeconds = 45;
    });
    EXPECT_EQ(keys::Timer.Get(), 45);
    // The upper end is exclusive, so a range of 200 to 202 can give 200 or 201.
    for (int p : StoredPrices(2)) EXPECT_TRUE(p == 200 || p == 201) << p;
    // Two shops use indexes 0 and 1, so a key for index 2 would mean a shop too many was drawn.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("CornPrice2"));
}

TEST_F(MarketTest, DirectionFlagIsSetOnlyWhenThePriceRose) {
    // A range of one price makes every draw 500.
    ShopsManager* m = OpenMarket([](ShopsManager& s) {
        s.MinPrice = 500;
        s.MaxPrice = 501;
    });
    struct Case {
        int before, flag;
    };
    // The comparison is strict: going from 499 to 500 sets the flag, while 500 to 500 and 501 to
    // 500 clear it.
    for (const Case c : {Case{499, 1}, Case{500, 0}, Case{501, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.before);
        // The earlier price is taken from the market's array, not from the stored key: the key
        // already holds 500 here, yet 499 in the array counts as a rise.
        m->RicePrices[3] = c.before;
        m->UpdatePrices();
        EXPECT_EQ(keys::PriceStatus("RicePrice", 3).Get(), c.flag);
        EXPECT_EQ(m->RicePrices[3], 500);
        EXPECT_EQ(keys::PriceStatus("RicePrice", 2).Get(), 0) << "unchanged prices fall";
    }
    m->TotalShops = 0;
    // No draw from this range can give 7, so any write by the update would show.
    keys::Price("CornPrice", 0).Set(7);
    m->UpdatePrices(); // no shops: nothing drawn
    EXPECT_EQ(keys::Price("CornPrice", 0).Get(), 7);
}

TEST_F(MarketTest, CountdownFormat) {
    // Seconds are not padded, so 65 gives 1 minute and 5 seconds as "1:5". Negative values are
    // shown as zero.
    const std::pair<int, const char*> cases[] = {{299, "4:59"}, {65, "1:5"}, {0, "0:0"},
                                                 {125, "2:5"}, {600, "10:0"}, {-3, "0:0"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ShopsManager::CountdownText(seconds), text) << seconds;
}

TEST_F(MarketTest, LastSecondRedrawsAndRestartsTheCountdown) {
    ShopsManager* m = OpenMarket();
    const std::vector<int> first = StoredPrices();
    // The next tick takes this to 0, writes the label, then draws and stores 300 again. The label
    // therefore still reads "0:0" while the key is already full, and catches up with "4:59" one
    // tick later.
    keys::Timer.Set(1);
    Seconds(1.0);
    EXPECT_EQ(m->TimeForShops->text, "0:0");
    EXPECT_EQ(keys::Timer.Get(), 300);
    // All 36 prices are compared, so one price that happens to be drawn twice does not fail the
    // test.
    EXPECT_NE(StoredPrices(), first);
    const std::vector<int> second = StoredPrices();
    Seconds(1.0);
    EXPECT_EQ(m->TimeForShops->text, "4:59");
    EXPECT_EQ(keys::Timer.Get(), 299);
    EXPECT_EQ(StoredPrices(), second);
}

TEST_F(MarketTest, AStoredCountdownPastItsEndRedrawsAtTheNextTick) {
    // Makes the market load instead of doing its first setup. That setup would store 300 and draw
    // at once, and the test would pass without any tick.
    keys::FirstTime.Set(1);
    for (int stored : {0, -40}) {
        SCOPED_TRACE(stored);
        keys::Timer.Set(stored);
        // Zero lies below the lowest price of 999, so a value in range afterwards can only come
        // from a new draw.
        keys::Price("CottonPrice", 4).Set(0);
        ShopsManager* m = OpenMarket();
        Seconds(1.0);
        EXPECT_EQ(keys::Timer.Get(), 300);
        EXPECT_GE(keys::Price("CottonPrice", 4).Get(), 999);
        // Closed so that the next round has a single market counting down.
        CloseMarket(m);
    }
}

TEST_F(MarketTest, LeavingTheFarmAtTwoMinutesResumesThereLater) {
    ShopsManager* m = OpenMarket();
    keys::Timer.Set(121);
    Seconds(1.0);
    ASSERT_EQ(keys::Timer.Get(), 120);
    const std::vector<int> prices = StoredPrices();
    const std::vector<int> flags = StoredFlags();
    const int sugar = m->SugarPrices[1];
    CloseMarket(m);

    // With no market in the world nothing lowers the countdown, however much time passes.
    Seconds(3600); // in the menu, or the game closed
    EXPECT_EQ(keys::Timer.Get(), 120);

    m = OpenMarket();
    EXPECT_EQ(keys::Timer.Get(), 120);
    EXPECT_EQ(StoredPrices(), prices);
    EXPECT_EQ(StoredFlags(), flags);
    EXPECT_EQ(m->SugarPrices[1], sugar) << "the prices are loaded, not drawn";
    // Counting goes on from the stored 120, not from a fresh interval.
    Seconds(1.0);
    EXPECT_EQ(keys::Timer.Get(), 119);
}

TEST_F(MarketTest, CountsOncePerSecondOfGameTimeHoweverOftenSwitchedOn) {
    ShopsManager* m = OpenMarket();
    // If each activation started another countdown, these switches would make several seconds go
    // by per second.
    for (int i = 0; i < 3; ++i) {
        m->gameObject()->SetActive(false);
        m->gameObject()->SetActive(true);
    }
    // Ten whole ticks give 300 - 10 = 290. The extra half second keeps the check away from a tick,
    // and the next 5 seconds end at 15.5, so 15 ticks and 285.
    Seconds(10.5);
    EXPECT_EQ(keys::Timer.Get(), 290);
    m->gameObject()->SetActive(false);
    Seconds(5.0);
    EXPECT_EQ(keys::Timer.Get(), 285) << "the countdown runs while the market exists";
    m->gameObject()->SetActive(true);
    // Ticks follow scaled time, so a scale of zero stops them although the market is active.
    engine::Time::SetTimeScale(0.f);
    Seconds(30.0);
    EXPECT_EQ(keys::Timer.Get(), 285) << "a paused game does not count";
}

TEST_F(MarketTest, MenuInstanceOnlyLoadsTheWallet) {
    keys::Timer.Set(50);
    ShopsManager::TotalCash().Set(1234);
    ShopsManager::TotalGC().Set(5);
    OpenMarket([](ShopsManager& m) { m.Menu = true; });
    Seconds(5.0);
    // The first setup must stay undone here, or the farm's own market would later load prices that
    // were never drawn.
    EXPECT_EQ(keys::FirstTime.Get(), 0);
    EXPECT_EQ(keys::Timer.Get(), 50);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("CornPrice0"));
    // The static mirrors are filled from the stored wallet even though pricing is skipped.
    EXPECT_EQ(ShopsManager::TotalCashAmount, 1234);
    EXPECT_EQ(ShopsManager::TotalGCCoinsAmount, 5);
}

TEST_F(MarketTest, FreeCoinsInstancePaysOnEveryActivationBeforeLoadingTheMirrors) {
    ShopsManager* m = OpenMarket([](ShopsManager& s) {
        s.Menu = true;
        s.AwardFreeCoins = true;
    });
    // Building the object counts as its first activation and pays 199. Switching it off and on
    // pays again, which makes 398.
    EXPECT_EQ(ShopsManager::TotalGC().Get(), 199);
    m->gameObject()->SetActive(false);
    m->gameObject()->SetActive(true);
    EXPECT_EQ(ShopsManager::TotalGC().Get(), 398);
    EXPECT_EQ(ShopsManager::LifetimeKey(Currency::GC).Get(), 398);
    // The mirror shows the order: loaded before the payment, it would still hold 199.
    EXPECT_EQ(ShopsManager::TotalGCCoinsAmount, 398);
}

// ------------------------------------------------------------------ price board

class PriceBoardTest : public MarketTest {
protected:
    PriceBoardTest() {
        market = OpenMarket([](ShopsManager& m) { m.TotalShops = 4; });
        world.Build([&] {
            GameObject* panel = world.CreateGameObject("SeedsPanel");
            board = panel->AddComponent<SeedsRateList>();
            board->Shops = market;
            board->IncreasingPointer = std::make_shared<engine::Sprite>(engine::Sprite{"up", nullptr});
            board->DecreasingPointer = std::make_shared<engine::Sprite>(engine::Sprite{"down", nullptr});
            auto label = [&] { return world.CreateGameObject("Label")->AddComponent<engine::Text>(); };
            for (int i = 0; i < 4; ++i) board->shopsPrices.push_back(label());
            for (int i = 0; i < 3; ++i) // one pointer short: the last shop shows no pointer
                board->ShopStatus.push_back(world.CreateGameObject("Pointer")->AddComponent<engine::Image>());
            board->TotalCash = label();
            board->TotalSC = label();
            board->TotalGC = label();
            board->TimeRemainingInPriceChangings = label();
            // Switched off before the build ends, so a test can write its keys first and decide
            // when the board opens.
            panel->SetActive(false);
        });
        world.Step(0.02f);
    }
    std::string Price(int shop) const { return board->shopsPrices[shop]->text; }
    // Valid for shops 0 to 2, because the fourth shop has no pointer image in this setup.
    std::string Pointer(int shop) const { return board->ShopStatus[shop]->sprite->name; }
    ShopsManager* market = nullptr;
    SeedsRateList* board = nullptr;
};

TEST_F(PriceBoardTest, OpeningShowsWalletCountdownAndCornPrices) {
    ShopsManager::TotalCash().Set(1500);
    ShopsManager::TotalSC().Set(20);
    ShopsManager::TotalGC().Set(3);
    // Cleared before opening, since the pointers are set from the flags then. Shop 0 keeps the 1
    // from its first draw and serves as the contrast.
    keys::PriceStatus("CornPrice", 1).Set(0);
    board->gameObject()->SetActive(true);
    EXPECT_EQ(board->TotalCash->text, "1500");
    EXPECT_EQ(board->TotalSC->text, "20");
    EXPECT_EQ(board->TotalGC->text, "3");
    EXPECT_EQ(board->TimeRemainingInPriceChangings->text, "SEEDS PRICES WILL BE UPDATED IN 5:0");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Price(i), std::to_string(market->CornPrices[i])) << i;
    EXPECT_EQ(Pointer(0), "up");
    EXPECT_EQ(Pointer(1), "down");
}

TEST_F(PriceBoardTest, ChoosingACropShowsItsPricesAndUnknownNamesChangeNothing) {
    board->gameObject()->SetActive(true);
    // Changed while corn is on show. The flag is picked up when the crop is chosen below.
    keys::PriceStatus("WheatPrice", 2).Set(0);
    board->SeedSelected("wheat");
    EXPECT_EQ(board->SeedSelectedName, "wheat");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Price(i), std::to_string(market->WheatPrices[i])) << i;
    EXPECT_EQ(Pointer(2), "down");
    EXPECT_EQ(Pointer(0), "up");
    // Names are matched with case, so "Wheat" is as unknown as "potato", and the board keeps the
    // wheat prices it had.
    for (const char* name : {"potato", "Wheat", ""}) {
        board->SeedSelected(name);
        EXPECT_EQ(Price(3), std::to_string(market->WheatPrices[3])) << name;
        EXPECT_EQ(Pointer(2), "down") << name;
    }
    // The board reopens on the last chosen name.
    board->SeedSelected("rice");
    board->gameObject()->SetActive(false);
    board->gameObject()->SetActive(true);
    EXPECT_EQ(Price(0), std::to_string(market->RicePrices[0]));
}

TEST_F(PriceBoardTest, BoardCountdownTicksOnlyWhileShown) {
    board->gameObject()->SetActive(true);
    const std::vector<int> before = market->CornPrices;
    // Three ticks leave 297 seconds, which reads 4:57.
    Seconds(3.1);
    EXPECT_EQ(board->TimeRemainingInPriceChangings->text, "SEEDS PRICES WILL BE UPDATED IN 4:57");
    board->gameObject()->SetActive(false);
    // The market counts on while the board is hidden: 3.1 + 0.5 + 2.1 seconds hold five ticks, so
    // the reopened board shows 295 seconds as 4:55.
    Seconds(0.5);
    board->gameObject()->SetActive(true);
    Seconds(2.1);
    EXPECT_EQ(board->TimeRemainingInPriceChangings->text, "SEEDS PRICES WILL BE UPDATED IN 4:55");
    board->gameObject()->SetActive(false);
    // The stored countdown moves on to 290 here, but the hidden board's text stays as it was last
    // written.
    Seconds(5.0);
    EXPECT_EQ(board->TimeRemainingInPriceChangings->text, "SEEDS PRICES WILL BE UPDATED IN 4:55");
    // A re-draw while open does not refresh the prices shown.
    board->gameObject()->SetActive(true);
    // Forces a new draw at the next tick while the board is open.
    keys::Timer.Set(1);
    Seconds(1.0);
    EXPECT_NE(market->CornPrices, before);
    EXPECT_EQ(Price(0), std::to_string(before[0]));
}

} // namespace
} // namespace farm
