/*
 * Prices the crops shop by shop, keeps those prices and a risen-or-not flag in the store, and
 * holds the wallet as static methods. One crop table ties a seed name to its price key and price
 * array, and name lookups, loading and re-draws all go through it. Enabling an instance that is
 * not the menu's starts a one-second tick, which counts a stored timer down and re-draws the
 * prices when it runs out. Earning, refunding and spending start from the stored balance, then
 * write the mirror and the store together, so they need no instance.
 */
#include "farm/market/ShopsManager.h"

#include "platform/audio/AudioSource.h"

namespace farm {

namespace {

// `prices` is a pointer to member, so one shared table serves whichever instance applies it with
// `this->*`.
struct CropEntry {
    std::string seed;
    const std::string* key;
    std::vector<int> ShopsManager::*prices;
};

// Whenever the market walks the crops it takes them in this order.
const std::vector<CropEntry>& Crops() {
    static const std::vector<CropEntry> crops{
        {"corn", &ShopsManager::CornKey, &ShopsManager::CornPrices},
        {"sunflower", &ShopsManager::SunFlowerKey, &ShopsManager::SunFlowerPrices},
        {"rice", &ShopsManager::RiceKey, &ShopsManager::RicePrices},
        {"sugarcane", &ShopsManager::SugarKey, &ShopsManager::SugarPrices},
        {"cotton", &ShopsManager::CottonKey, &ShopsManager::CottonPrices},
        {"wheat", &ShopsManager::WheatKey, &ShopsManager::WheatPrices},
    };
    return crops;
}

// The match is exact, case included. The pointer stays good because the table is a static that is
// never changed once built.
const CropEntry* CropOf(std::string_view seedName) {
    for (const CropEntry& c : Crops())
        if (c.seed == seedName) return &c;
    return nullptr;
}

} // namespace

// Only the copies in memory go to zero; the store keeps its balances until LoadWallet reads them
// back.
void ShopsManager::ResetStatics() {
    ShopKeys::ResetStatics();
    TotalCashAmount = 0;
    TotalGCCoinsAmount = 0;
    TotalSCCoinsAmount = 0;
}

const std::vector<std::string>& ShopsManager::SeedNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const CropEntry& c : Crops()) out.push_back(c.seed);
        return out;
    }();
    return names;
}

std::vector<int>* ShopsManager::PricesOf(std::string_view seedName) {
    const CropEntry* crop = CropOf(seedName);
    return crop ? &(this->*(crop->prices)) : nullptr;
}

const std::string* ShopsManager::PriceKeyOf(std::string_view seedName) {
    const CropEntry* crop = CropOf(seedName);
    return crop ? crop->key : nullptr;
}

std::string ShopsManager::CountdownText(int seconds) {
    // A timer below zero reads "0:0"; 300 reads "5:0".
    if (seconds < 0) seconds = 0;
    return std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);
}

// ------------------------------------------------------------------ prices

void ShopsManager::SizePriceArrays() {
    // Every shop needs a slot in every crop's prices; scene arrays may come shorter.
    if (TotalShops <= 0) return;
    for (const CropEntry& c : Crops()) {
        std::vector<int>& prices = this->*(c.prices);
        // Arrays only grow: prices already there stay, and new slots hold 0 until loaded or drawn.
        if (static_cast<int>(prices.size()) < TotalShops) prices.resize(TotalShops, 0);
    }
}

void ShopsManager::OnEnable() {
    // Comes before the Menu check, so the menu's instance awards too, and the coins also count in
    // the lifetime tally.
    if (AwardFreeCoins) UpdateCoins(199, true);
    if (!Menu) {
        // Must come before the loading loop below, which indexes every array up to TotalShops.
        SizePriceArrays();
        // One countdown however often the market is switched on: its ticks go on while it is off.
        if (!IsInvoking(&ShopsManager::TimerForPrices)) Invoke(&ShopsManager::TimerForPrices, 1.f);
        // The first activation draws prices; later ones load the stored ones, so leaving and
        // re-entering the market does not change them.
        if (keys::FirstTime.Get() == 0) {
            keys::Timer.Set(PriceRedrawSeconds);
            keys::FirstTime.Set(1);
            UpdatePrices();
        } else {
            for (int n = 0; n < TotalShops; ++n)
                for (const CropEntry& c : Crops()) (this->*(c.prices))[n] = keys::Price(*c.key, n).Get();
        }
    }
    LoadWallet();
}

void ShopsManager::UpdatePrices() {
    if (TotalShops <= 0) return;
    SizePriceArrays();
    ++PriceDraws;
    engine::RandomSource& random = gameObject()->world().services.random;
    for (int n = 0; n < TotalShops; ++n) {
        // The order of the three passes matters: new prices go to the store while the arrays still
        // hold the old ones, the flag compares the two, and only then are the arrays overwritten.
        // An old 1200 and a new 1500 store 1; an equal or lower price stores 0.
        for (const CropEntry& c : Crops()) keys::Price(*c.key, n).Set(random.Range(MinPrice, MaxPrice));
        for (const CropEntry& c : Crops()) {
            const int before = (this->*(c.prices))[n];
            keys::PriceStatus(*c.key, n).Set(before < keys::Price(*c.key, n).Get() ? 1 : 0);
        }
        for (const CropEntry& c : Crops()) (this->*(c.prices))[n] = keys::Price(*c.key, n).Get();
    }
}

void ShopsManager::TimerForPrices() {
    // Each tick books the next, so the countdown lasts as long as this call is made; OnEnable
    // looks for the pending one before starting another.
    Invoke(&ShopsManager::TimerForPrices, 1.f);
    const int timer = engine::AddSaturated(keys::Timer.Get(), -1);
    keys::Timer.Set(timer);
    if (TimeForShops) TimeForShops->text = CountdownText(timer);
    // At or below 0: a stored countdown that is already past its end re-draws too, instead of
    // counting down for ever.
    if (timer <= 0) {
        UpdatePrices();
        // The label was written before this, so it shows "0:0" for one second and then, with 300,
        // "4:59".
        keys::Timer.Set(PriceRedrawSeconds);
    }
}

// ------------------------------------------------------------------ wallet

IntKey ShopsManager::BalanceKey(Currency c) {
    switch (c) {
    case Currency::Cash: return TotalCash();
    case Currency::GC: return TotalGC();
    case Currency::SC: return TotalSC();
    }
    return TotalCash();
}

// Derived from the balance key's own text, so renaming a balance key moves its tally to another
// key as well.
IntKey ShopsManager::LifetimeKey(Currency c) { return keys::Lifetime(BalanceKey(c).text); }

// Returns a reference, so assigning to the result changes the static itself.
int& ShopsManager::Mirror(Currency c) {
    switch (c) {
    case Currency::Cash: return TotalCashAmount;
    case Currency::GC: return TotalGCCoinsAmount;
    case Currency::SC: return TotalSCCoinsAmount;
    }
    return TotalCashAmount;
}

void ShopsManager::LoadWallet() {
    for (Currency c : {Currency::Cash, Currency::GC, Currency::SC}) Mirror(c) = BalanceKey(c).Get();
}

void ShopsManager::Earn(Currency c, int amount) {
    const IntKey balance = BalanceKey(c);
    if (amount < 0) {
        engine::Debug::LogWarning("wallet: refused to earn " + std::to_string(amount) + " into " + balance.text);
        return;
    }
    // From the stored balance: a mirror left behind by a change elsewhere must not undo it.
    int& mirror = Mirror(c);
    mirror = engine::AddSaturated(balance.Get(), amount);
    balance.Set(mirror);
    // With a balance of 100 and a tally of 500, earning 50 gives 150 and 550. Spend leaves the
    // tally alone, so it does not fall when money is spent.
    const IntKey lifetime = LifetimeKey(c);
    lifetime.Set(engine::AddSaturated(lifetime.Get(), amount));
}

void ShopsManager::Refund(Currency c, int amount) {
    const IntKey balance = BalanceKey(c);
    if (amount < 0) {
        engine::Debug::LogWarning("wallet: refused to refund " + std::to_string(amount) + " into " + balance.text);
        return;
    }
    int& mirror = Mirror(c);
    mirror = engine::AddSaturated(balance.Get(), amount);
    balance.Set(mirror);
}

void ShopsManager::UpdateCoins(int CoinsEarned, bool AreGC) { Earn(AreGC ? Currency::GC : Currency::SC, CoinsEarned); }

bool ShopsManager::Spend(Currency c, int price, engine::GameObject* NotEnoughCashPopUp) {
    const IntKey balance = BalanceKey(c);
    int& mirror = Mirror(c);
    // The mirror is brought up to date even when the charge is then refused.
    mirror = balance.Get();
    if (price < 0) {
        engine::Debug::LogWarning("wallet: refused a price of " + std::to_string(price) + " from " + balance.text);
        return false;
    }
    // A price equal to the balance is paid and leaves 0. Past this check the price lies between 0
    // and the balance, so the subtraction cannot go negative.
    if (mirror < price) {
        if (NotEnoughCashPopUp) {
            NotEnoughCashPopUp->SetActive(true);
            if (keys::SoundEffectsOn())
                if (auto* sound = NotEnoughCashPopUp->GetComponent<engine::AudioSource>()) sound->Play();
        }
        return false;
    }
    mirror -= price;
    balance.Set(mirror);
    return true;
}

} // namespace farm
