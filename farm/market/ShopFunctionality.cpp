/*
 * Drives the seed shop, the machine shop and the coin converter from one component, with
 * TypeOfShop deciding what OnEnable fills in. On the seed screen the stored CropInSeeder decides
 * everything: an empty seeder may buy, a loaded one may sell back its own crop, and RegisterShop
 * and SeedSelected set the buttons to match. Purchases follow one order: read the price from the
 * label, refuse what is already held, spend, and only then store the result and refresh the
 * screen. The converter buttons just set flags, and Update does the stepping.
 */
#include "farm/market/ShopFunctionality.h"

#include <charconv>
#include <optional>

#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/gameplay/Sounds.h"
#include "platform/engine/WholeNumbers.h"
#include "farm/machinery/MachineJob.h"
#include "platform/audio/AudioSource.h"

namespace farm {

namespace {

void PlaySound(engine::AudioSource* source) {
    if (source && keys::SoundEffectsOn()) source->Play();
}

// A label that is not set is skipped, so each screen can leave out the ones it has no place for.
void SetText(engine::Text* label, const std::string& text) {
    if (label) label->text = text;
}

void SetText(engine::Text* label, int number) { SetText(label, std::to_string(number)); }

// The job whose ownership key a machine of the screen has; the plough is never for sale.
std::optional<JobToDo> JobForSale(int machine) {
    switch (machine) {
    case 1: return JobToDo::seeding;
    case 2: return JobToDo::spraying;
    case 3: return JobToDo::harvesting;
    default: return std::nullopt;
    }
}

// The key is built from the job's name, not from the screen's machine name, which is why names are
// first turned into an index and then into a job.
IntKey Ownership(JobToDo job) { return keys::MachineBought(JobName(job)); }

} // namespace

// The order is a contract: JobForSale switches on these positions, FillSeeder takes machine 1 as
// the seeder, and the price, status, button and machine lists are indexed the same way.
const std::vector<std::string>& ShopFunctionality::MachineNames() {
    static const std::vector<std::string> names{"plower", "seeder", "sprayer", "harvestor"};
    return names;
}

int ShopFunctionality::MachineIndex(const std::string& machineName) {
    const auto& names = MachineNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == machineName) return static_cast<int>(i);
    return -1;
}

// The whole label must be a plain non-negative number that fits an int: "250" gives 250, while
// "1,200", "250 $", "-5" and an empty label are refused. On failure price keeps its old value, so
// callers must check the result.
bool ShopFunctionality::ReadPrice(const engine::Text* label, int& price) {
    if (!label || label->text.empty()) return false;
    const std::string& s = label->text;
    int value = 0;
    const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (err != std::errc() || end != s.data() + s.size() || value < 0) return false;
    price = value;
    return true;
}

MachineJob* ShopFunctionality::MachineAt(size_t index) const {
    return index < Machines.size() ? Machines[index].get() : nullptr;
}

// ------------------------------------------------------------------ opening

void ShopFunctionality::OnEnable() {
    // The selling screen has no prices or converter to fill; Shop::SellingDone writes its earnings
    // labels.
    if (TypeOfShop == shopType::Selling) return;
    if (TypeOfShop == shopType::Seeds) {
        SeedToBuy = "corn";
        ShowPrices(SeedToBuy);
        Show(Owned.get(), keys::CropInSeeder.Get() == SeedToBuy);
    }
    if (TypeOfShop == shopType::MachinesBuying) ShowOwnership();
    ShowWallet();
    // The converter starts by offering the whole balance of each coin.
    GCCoinsForConversion = ShopsManager::TotalGC().Get();
    SCCoinsForConversion = ShopsManager::TotalSC().Get();
    ShowConverter();
    ShopsManager::LoadWallet();
}

// ------------------------------------------------------------------ the seed screen

void ShopFunctionality::ShowPrices(const std::string& seed) {
    const std::string* key = ShopsManager::PriceKeyOf(seed);
    if (!key) return;
    const std::vector<int>* prices = Shops ? Shops->PricesOf(seed) : nullptr;
    for (size_t i = 0; i < shopsPrices.size(); ++i) {
        if (i < ShopStatus.size() && ShopStatus[i])
            ShopStatus[i]->sprite =
                keys::PriceStatus(*key, static_cast<int>(i)).Get() == 1 ? IncreasingPointer : DecreasingPointer;
        if (prices && i < prices->size()) SetText(shopsPrices[i].get(), (*prices)[i]);
    }
    // Remembers which draw is on screen, so that Update redraws only after a new one.
    seenDraws_ = Shops ? Shops->PriceDraws : -1;
}

// Shop numbers count from 1; a number with no button (or none at all) changes nothing.
void ShopFunctionality::SetBuyUsable(int shop, bool usable) {
    if (shop >= 1 && shop <= static_cast<int>(GetButtons.size()) && GetButtons[static_cast<size_t>(shop - 1)])
        GetButtons[static_cast<size_t>(shop - 1)]->interactable = usable;
}

// The sell button disappears altogether, whereas the buy button stays visible and is merely
// disabled. Shop 1 is entry 0 here too.
void ShopFunctionality::ShowSell(int shop, bool shown) {
    if (shop >= 1 && shop <= static_cast<int>(SellButtons.size()) && SellButtons[static_cast<size_t>(shop - 1)])
        SellButtons[static_cast<size_t>(shop - 1)]->gameObject()->SetActive(shown);
}

// This only switches a highlight on. RegisterShop clears them all beforehand, otherwise two crops
// could be lit together.
void ShopFunctionality::ShowHighlight(const std::string& seed) {
    const auto& seeds = ShopsManager::SeedNames();
    for (size_t i = 0; i < seeds.size() && i < SeedsHighButtons.size(); ++i)
        if (seeds[i] == seed) Show(SeedsHighButtons[i].get(), true);
}

// Buying and selling call this after CropInSeeder has been written, so the machine is refreshed
// when the new load is already stored.
void ShopFunctionality::FillSeeder() {
    if (MachineJob* seeder = MachineAt(1)) {
        Show(seeder->Tag.get(), true);
        seeder->FillCrop();
    }
}

void ShopFunctionality::RegisterShop(int ShopId) {
    SetText(ShopTitleText.get(), "SHOP " + std::to_string(ShopId));
    // Must be set before SeedSelected, which uses it to find this shop's buttons.
    ShopIDCurrentlyIn = ShopId;
    const std::string load = keys::CropInSeeder.Get();
    // A loaded seeder brings its own crop to the front, so the screen opens on what can be sold
    // back.
    if (!load.empty()) SeedToBuy = load;
    SeedSelected(SeedToBuy);
    // The highlights are one per crop, the buttons one per seed shop: each list by its own length.
    for (auto& highlight : SeedsHighButtons) Show(highlight.get(), false);
    // The buttons of every shop are reset first and then one is turned back on: in shop 2 only the
    // second buy or sell button can end up usable.
    for (auto& buy : GetButtons)
        if (buy) buy->interactable = false;
    for (auto& sell : SellButtons)
        if (sell) sell->gameObject()->SetActive(false);
    if (load.empty()) {
        SeedSelected("corn");
        ShowHighlight("corn");
        Show(Owned.get(), false);
        SetBuyUsable(ShopId, true);
        ShowSell(ShopId, false);
    } else {
        Show(Owned.get(), true);
        SetBuyUsable(ShopId, false);
        ShowSell(ShopId, true);
    }
    // A stored load that is no priced crop lights nothing.
    if (ShopsManager::PriceKeyOf(load)) ShowHighlight(load);
}

void ShopFunctionality::SeedSelected(const std::string& SeedName) {
    // Stored before the name is checked. BuyingSeed and SellingSeed repeat the check, so an
    // unknown name cannot be bought or sold.
    SeedToBuy = SeedName;
    if (!ShopsManager::PriceKeyOf(SeedName)) return;
    ShowPrices(SeedName);
    const std::string load = keys::CropInSeeder.Get();
    if (load == SeedName) {
        SetBuyUsable(ShopIDCurrentlyIn, false);
        ShowSell(ShopIDCurrentlyIn, true);
        Show(Owned.get(), true);
    } else {
        // Another crop can be bought only into an empty seeder. With wheat loaded and corn chosen,
        // buying is disabled and selling is hidden until wheat is chosen again.
        SetBuyUsable(ShopIDCurrentlyIn, load.empty());
        ShowSell(ShopIDCurrentlyIn, false);
        Show(Owned.get(), false);
    }
}

// The price is taken from the label passed by the pressed button, so what the player sees is what
// is charged. Every refusal returns before CropInSeeder is touched.
void ShopFunctionality::BuyingSeed(engine::Text* CurrentPrice) {
    ShopsManager::LoadWallet();
    if (!ShopsManager::PriceKeyOf(SeedToBuy)) return;
    int price = 0;
    if (!ReadPrice(CurrentPrice, price)) {
        engine::Debug::LogWarning("seed shop: the price of " + SeedToBuy + " is not a whole number" +
                                  (CurrentPrice ? ": \"" + engine::Debug::Echo(CurrentPrice->text) + "\"" : ""));
        return;
    }
    const std::string load = keys::CropInSeeder.Get();
    // Checked before anything is paid: the same crop again, or a seeder that holds another load.
    if (load == SeedToBuy) {
        Show(AlreadyPurchased.get(), true);
        PlaySoundOf(AlreadyPurchased.get());
        FillSeeder();
        UpdateCashCoins();
        return;
    }
    if (!load.empty()) {
        engine::Debug::LogWarning("seed shop: the seeder already holds " + engine::Debug::Echo(load) + "; sell it back or store it first");
        FillSeeder();
        UpdateCashCoins();
        return;
    }
    // A failed payment leaves the seeder and the buttons as they were; just the header is
    // refreshed.
    if (!ShopsManager::Spend(Currency::Cash, price, NotEnoughCashPopUp.get())) {
        UpdateCashCoins();
        return;
    }
    Show(Owned.get(), true);
    if (Owned) PlaySoundOf(Owned.get());
    SetBuyUsable(ShopIDCurrentlyIn, false);
    ShowSell(ShopIDCurrentlyIn, true);
    // Stored after the payment has gone through, and before FillSeeder refreshes the machine.
    keys::CropInSeeder.Set(SeedToBuy);
    Show(SuccessfullyPurchasedPopUp.get(), true);
    FillSeeder();
    UpdateCashCoins();
}

void ShopFunctionality::SellingSeed(engine::Text* CurrentPrice) {
    ShopsManager::LoadWallet();
    // Only the load actually in the seeder can be sold, so the chosen crop must match it.
    // Otherwise no money moves and just the seeder and header are refreshed. Emptying CropInSeeder
    // below makes a second press fail this test.
    if (ShopsManager::PriceKeyOf(SeedToBuy) && keys::CropInSeeder.Get() == SeedToBuy) {
        int price = 0;
        if (!ReadPrice(CurrentPrice, price)) {
            engine::Debug::LogWarning("seed shop: the price of " + SeedToBuy + " is not a whole number");
            UpdateCashCoins();
            return;
        }
        PlaySoundOf(Owned.get());
        Show(Owned.get(), false);
        SetBuyUsable(ShopIDCurrentlyIn, true);
        ShowSell(ShopIDCurrentlyIn, false);
        // The shop's price back into the balance; it was never earned, so the lifetime tally stays.
        ShopsManager::Refund(Currency::Cash, price);
        keys::CropInSeeder.Set("");
    }
    FillSeeder();
    UpdateCashCoins();
}

void ShopFunctionality::UpdateCashCoins() {
    SetText(HeaderTotalCash.get(), ShopsManager::TotalCash().Get());
    SetText(HeaderTotalGC.get(), ShopsManager::TotalGC().Get());
    SetText(HeaderTotalSC.get(), ShopsManager::TotalSC().Get());
}

void ShopFunctionality::ShowWallet() {
    SetText(TotalGC.get(), ShopsManager::TotalGC().Get());
    SetText(TotalSC.get(), ShopsManager::TotalSC().Get());
    UpdateCashCoins();
}

void ShopFunctionality::ShowConverter() {
    // The same capped multiplication as in ConvertCurrency, so the preview equals the amount
    // passed on there. At a rate of 10, 25 coins show 250.
    PredictedGCCash = engine::MultiplySaturated(GCCoinsForConversion, CashPerGC);
    PredictedSCCash = engine::MultiplySaturated(SCCoinsForConversion, CashPerSC);
    SetText(GCCoinsForConversionText.get(), GCCoinsForConversion);
    SetText(SCCoinsForConversionText.get(), SCCoinsForConversion);
    SetText(PredictedGCCashText.get(), PredictedGCCash);
    SetText(PredictedSCCashText.get(), PredictedSCCash);
}

// ------------------------------------------------------------------ the converter

void ShopFunctionality::Update() {
    // New prices drawn while the seed screen is open show at once.
    if (TypeOfShop == shopType::Seeds && Shops && Shops->PriceDraws != seenDraws_) {
        // Recorded here as well as in ShowPrices, because SeedSelected returns early for a name
        // without a price key and the redraw would then be tried every frame.
        seenDraws_ = Shops->PriceDraws;
        SeedSelected(SeedToBuy);
    }
    // One step per frame while a button is held; silver first when both are.
    if (SCPressed) PlusMinuSilverCoins(SCPlus);
    else if (GCPressed) PlusMinuGoldCoins(GCPlus);
}

// Nothing is converted or counted here. The direction and the hold are noted, and Update steps the
// amount each frame until the release.
void ShopFunctionality::GoldMinusPlusPressed(bool isPlus) {
    GCPlus = isPlus;
    GCPressed = true;
}

void ShopFunctionality::SliverMinusPlusPressed(bool isPlus) {
    SCPlus = isPlus;
    SCPressed = true;
}

// A release ends only its own currency's hold: letting go of silver must not stop a held gold button.
void ShopFunctionality::GoldMinusPlusReleased(bool) {
    // Switching the object back on also re-arms the limit sound that Step turned off.
    if (PressingSound) PressingSound->gameObject()->SetActive(true);
    GCPressed = false;
    GCPlus = false;
}

void ShopFunctionality::SliverMinusPlusReleased(bool) {
    if (PressingSound) PressingSound->gameObject()->SetActive(true);
    SCPressed = false;
    SCPlus = false;
}

// Counts up to the balance and down to 1. With a balance of 5, 4 goes to 5 and the next step up
// hits the limit; going down, 2 goes to 1 and then stops. An amount of 0, from an empty balance,
// is at the limit both ways.
void ShopFunctionality::Step(int& amount, int balance, bool up) {
    bool limit = false;
    if (up) {
        if (amount < balance) ++amount;
        else limit = true;
    } else {
        if (amount >= 2) --amount;
        else limit = true;
    }
    // The limit sounds once per hold: the pressing sound's object stays off until the release.
    if (limit && PressingSound && PressingSound->gameObject()->activeSelf()) {
        PlaySound(ReachedLimit.get());
        PressingSound->gameObject()->SetActive(false);
    }
}

void ShopFunctionality::PlusMinuGoldCoins(bool IsIncreasingCoinsToConvert) {
    // The balance is read afresh at each step, so the upper limit follows the wallet while the
    // button is held.
    Step(GCCoinsForConversion, ShopsManager::TotalGC().Get(), IsIncreasingCoinsToConvert);
    ShowConverter();
}

void ShopFunctionality::PlusMinuSilverCoins(bool IsIncreasingCoinsToConvert) {
    Step(SCCoinsForConversion, ShopsManager::TotalSC().Get(), IsIncreasingCoinsToConvert);
    ShowConverter();
}

void ShopFunctionality::ConvertCurrency(bool AreGC) {
    const Currency coins = AreGC ? Currency::GC : Currency::SC;
    const int amount = AreGC ? GCCoinsForConversion : SCCoinsForConversion;
    const int rate = AreGC ? CashPerGC : CashPerSC;
    ShopsManager::LoadWallet();
    // Through the wallet: the coins are taken from the stored balance first, so an amount the
    // balance no longer holds converts nothing, and the cash stops at the 32-bit limit.
    if (amount > 0 && ShopsManager::Spend(coins, amount, nullptr)) {
        PlaySound(ConversionSound.get());
        ShopsManager::Earn(Currency::Cash, engine::MultiplySaturated(amount, rate));
    }
    ShowWallet();
    ShopsManager::LoadWallet();
    // Both amounts go back to the full remaining balance: after converting 30 of 100 coins, the
    // converter offers 70.
    GCCoinsForConversion = ShopsManager::TotalGC().Get();
    SCCoinsForConversion = ShopsManager::TotalSC().Get();
    ShowConverter();
}

// ------------------------------------------------------------------ the machine screen

void ShopFunctionality::ShowOwned(size_t machine) {
    // Each list is checked by its own length, so a machine with a status label but no button is
    // still marked.
    if (machine < MachinesStatus.size()) SetText(MachinesStatus[machine].get(), "OWNED");
    if (machine < GetButtons.size() && GetButtons[machine]) GetButtons[machine]->gameObject()->SetActive(false);
}

void ShopFunctionality::ShowOwnership() {
    for (size_t i = 0; i < MachinesStatus.size(); ++i) {
        // The key comes from the job of the machine itself, so a slot with no machine is skipped
        // and its label keeps its text.
        const MachineJob* machine = MachineAt(i);
        if (machine && Ownership(machine->Job).Get() == 1) ShowOwned(i);
    }
}

void ShopFunctionality::MachineSelected(const std::string& machineName) {
    MachineToBuy = machineName;
    const int index = MachineIndex(machineName);
    const auto job = JobForSale(index);
    // This can mark a machine as owned but does not undo the mark. The plough and unknown names
    // have no job and pass through unchanged.
    if (job && Ownership(*job).Get() == 1) ShowOwned(static_cast<size_t>(index));
}

void ShopFunctionality::MachineBuying(engine::Text* Price) {
    // The machine is the one whose price label the pressed button passes, not the last icon chosen.
    int index = -1;
    // Labels are matched by identity, not by text, since two machines may cost the same. A null
    // label matches nothing and leaves the index at -1, which has no job.
    for (size_t i = 0; i < MachinePrices.size(); ++i)
        if (Price && MachinePrices[i].get() == Price) index = static_cast<int>(i);
    const auto job = JobForSale(index);
    if (!job) {
        engine::Debug::LogWarning("machine shop: the pressed price belongs to no machine for sale");
        return;
    }
    // Having a job means the index is 1 to 3, so this lookup stays in range, and Price is known
    // not to be null from here on.
    MachineToBuy = MachineNames()[static_cast<size_t>(index)];
    int price = 0;
    if (!ReadPrice(Price, price)) {
        engine::Debug::LogWarning("machine shop: the price of the " + MachineToBuy + " is not a whole number: \"" +
                                  engine::Debug::Echo(Price->text) + "\"");
        return;
    }
    const IntKey owned = Ownership(*job);
    // Checked before Spend, so a repeated press costs nothing and simply restores the owned look.
    if (owned.Get() == 1) {
        // Owned for good: nothing is paid again.
        Show(AlreadyPurchased.get(), true);
        PlaySoundOf(AlreadyPurchased.get());
        ShowOwned(static_cast<size_t>(index));
        return;
    }
    if (!ShopsManager::Spend(Currency::Cash, price, NotEnoughCashPopUp.get())) {
        UpdateCashCoins();
        return;
    }
    keys::TotalXP.Set(engine::AddSaturated(keys::TotalXP.Get(), XPPerMachine));
    if (*job == JobToDo::harvesting && GM) GM->OfferHarvester();
    ShowOwned(static_cast<size_t>(index));
    // This stored key is what later openings and the check above rely on; it is written only once
    // the payment has succeeded.
    owned.Set(1);
    if (MachineJob* machine = MachineAt(static_cast<size_t>(index))) {
        if (engine::GameObject* label = layout::TagOwnedOf(machine->Tag.get()))
            if (auto* text = label->GetComponent<engine::Text>()) text->text = "Owned";
        // The machine already in the scene is unlocked directly. If the slot is empty, the
        // purchase still stands through the stored key.
        machine->Unlocked = true;
    }
    Show(SuccessfullyPurchasedPopUp.get(), true);
    PlaySoundOf(SuccessfullyPurchasedPopUp.get());
    UpdateCashCoins();
}

} // namespace farm
