#pragma once
// The controller of the shop screens: the seed shop screen, the machine shop screen and the sale
// result screen of the selling point. Every screen but the sale result carries the wallet header
// and the coin-to-cash converter: gold and silver amounts with plus and minus buttons that repeat
// once per frame while held, the cash they would give, and a convert button for each.
#include <string>
#include <vector>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/WalletView.h"
#include "farm/market/ShopsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace engine {
class AudioSource;
}

namespace farm {

class MachineJob;

class ShopFunctionality final : public WalletView {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    enum class shopType { Seeds = 0, Selling = 1, MachinesBuying = 2 };

    shopType TypeOfShop = shopType::Seeds;
    Ref<ShopsManager> Shops;
    Ref<engine::Text> ShopTitleText;
    int ShopIDCurrentlyIn = 0;
    std::string SeedToBuy = "corn";
    std::vector<Ref<engine::Text>> shopsPrices;
    std::vector<Ref<engine::Image>> ShopStatus;
    engine::SpritePtr IncreasingPointer;
    engine::SpritePtr DecreasingPointer;
    std::vector<Ref<engine::Button>> GetButtons;
    std::vector<Ref<engine::Button>> SellButtons;
    std::vector<GameObjectRef> SeedsHighButtons;
    GameObjectRef Owned;
    GameObjectRef SuccessfullyPurchasedPopUp;
    GameObjectRef AlreadyPurchased;
    GameObjectRef NotEnoughCashPopUp;
    std::vector<Ref<MachineJob>> Machines; // plough, seeder, sprayer, harvester
    Ref<engine::Text> HeaderTotalCash;
    Ref<engine::Text> HeaderTotalGC;
    Ref<engine::Text> HeaderTotalSC;
    std::vector<Ref<engine::Text>> MachinesStatus;
    std::string MachineToBuy;
    Ref<engine::Text> TotalGC;
    Ref<engine::Text> TotalSC;
    Ref<engine::Text> GCCoinsForConversionText;
    Ref<engine::Text> SCCoinsForConversionText;
    Ref<engine::Text> PredictedGCCashText;
    Ref<engine::Text> PredictedSCCashText;
    int GCCoinsForConversion = 0;
    int SCCoinsForConversion = 0;
    int PredictedGCCash = 0;
    int PredictedSCCash = 0;
    bool GCPlus = false;
    bool SCPlus = false;
    bool GCPressed = false;
    bool SCPressed = false;
    Ref<engine::AudioSource> ConversionSound;
    Ref<engine::AudioSource> PressingSound;
    Ref<engine::AudioSource> ReachedLimit;
    Ref<engine::Text> GCEarned;
    Ref<engine::Text> TotalGCEarned;
    // The price label of each machine, in the order of `Machines`: a buy button passes its own.
    std::vector<Ref<engine::Text>> MachinePrices;
    // Shows the tractor/harvester switch once the harvester is bought.
    Ref<GameManager> GM;
    // The designers' numbers (data/shops.json).
    int CashPerGC = 999;
    int CashPerSC = 99;
    int XPPerMachine = 12;

    // Machine names as the screen's icons pass them, by index in `Machines`.
    static const std::vector<std::string>& MachineNames();
    // The machine's index in `Machines`, or -1 for a name that is none of them.
    static int MachineIndex(const std::string& machineName);
    // The price shown in a label: a whole decimal number of 0 or more, else false.
    static bool ReadPrice(const engine::Text* label, int& price);

    void OnEnable() override;
    void Update() override;

    // The seed screen.
    void RegisterShop(int ShopId);
    void SeedSelected(const std::string& SeedName);
    void BuyingSeed(engine::Text* CurrentPrice);
    void SellingSeed(engine::Text* CurrentPrice);
    // The header from the stored balances; also when coins arrive from outside the screen.
    void UpdateCashCoins() override;

    // The converter.
    void GoldMinusPlusPressed(bool isPlus);
    void SliverMinusPlusPressed(bool isPlus);
    void GoldMinusPlusReleased(bool isPlus);
    void SliverMinusPlusReleased(bool isPlus);
    void PlusMinuGoldCoins(bool IsIncreasingCoinsToConvert);
    void PlusMinuSilverCoins(bool IsIncreasingCoinsToConvert);
    void ConvertCurrency(bool AreGC);

    // The machine screen.
    void MachineSelected(const std::string& machineName);
    void MachineBuying(engine::Text* Price);

private:
    void ShowOwnership();
    void ShowOwned(size_t machine);
    void ShowWallet();
    void ShowConverter();
    void Step(int& amount, int balance, bool up);
    MachineJob* MachineAt(size_t index) const;
    void ShowPrices(const std::string& seed);
    void SetBuyUsable(int shop, bool usable);
    void ShowSell(int shop, bool shown);
    void ShowHighlight(const std::string& seed);
    void FillSeeder();

    int seenDraws_ = -1; // the market's draws the listed prices come from
};

} // namespace farm
