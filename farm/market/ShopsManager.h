#pragma once
// The seed market and the wallet. Six shops each price the six crops; the prices are re-drawn
// every few minutes of play and remember whether they rose. The wallet is three whole-number
// balances (cash, gold coins, silver coins) in the store, mirrored process-wide, each with a
// lifetime tally of everything ever earned.
#include <string>
#include <string_view>
#include <vector>

#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShopKeys.h"
#include "platform/engine/WholeNumbers.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "platform/engine/ProcessState.h"

namespace farm {

enum class Currency { Cash, GC, SC };

class ShopsManager final : public engine::Component, public ShopKeys {
public:
    int MinPrice = 999;
    int MaxPrice = 2999; // a drawn price stays below it
    int TotalShops = 6;
    std::vector<int> CornPrices;
    std::vector<int> SunFlowerPrices;
    std::vector<int> RicePrices;
    std::vector<int> SugarPrices;
    std::vector<int> CottonPrices;
    std::vector<int> WheatPrices;
    bool Menu = false;           // the menu's instance only loads the wallet
    bool AwardFreeCoins = false; // 199 gold coins on every activation
    engine::Ref<engine::Text> TimeForShops;
    int PriceRedrawSeconds = 300; // "Timer" after each re-draw

    // The wallet mirrors: copies of the stored balances.
    static inline int TotalCashAmount = 0;
    static inline int TotalGCCoinsAmount = 0;
    static inline int TotalSCCoinsAmount = 0;
    static void ResetStatics();
    static inline const bool registered_ = engine::ProcessState::Register("ShopsManager", &ShopsManager::ResetStatics);

    void OnEnable() override;

    void UpdatePrices();
    void TimerForPrices();
    // Jobs pay silver coins, harvest sales gold coins; never cash.
    static void UpdateCoins(int CoinsEarned, bool AreGC);

    // A crop's current prices by seed name ("corn", ...); null for a name that is no seed.
    std::vector<int>* PricesOf(std::string_view seedName);
    // The price key of a seed name ("CornPrice", ...); null for a name that is no seed.
    static const std::string* PriceKeyOf(std::string_view seedName);
    // The six seed names in the market's order.
    static const std::vector<std::string>& SeedNames();

    // Minutes, ":" and seconds without leading zeros: 65 reads "1:5".
    static std::string CountdownText(int seconds);

    // --- the wallet, for every part of the game that pays or charges
    static IntKey BalanceKey(Currency c);
    static IntKey LifetimeKey(Currency c);
    static int& Mirror(Currency c);
    // Reloads the three mirrors from the store.
    static void LoadWallet();
    // Adds earnings to a balance and its lifetime tally. A negative amount is refused.
    static void Earn(Currency c, int amount);
    // Charges a price. With too little in the balance nothing changes and the pop-up shows (with
    // its sound while sound effects are on); a negative price is refused. True when paid.
    static bool Spend(Currency c, int price, engine::GameObject* NotEnoughCashPopUp);
    // Gives back what a thing sold back is worth: the balance only, not the lifetime tally, so buying
    // and selling back earns nothing. A negative amount is refused.
    static void Refund(Currency c, int amount);

    // How many times the prices have been drawn since the scene started; screens that list prices
    // watch it to show new ones.
    int PriceDraws = 0;

private:
    void SizePriceArrays();
};

} // namespace farm
