/*
 * Writes the wallet, the countdown and one crop's prices onto the board each time it is switched
 * on, then ticks once a second. The numbers come from Shops, while the pointers come from the
 * stored price status, so they can be drawn without Shops. The tick ends by itself once the board
 * is hidden.
 */
#include "farm/market/SeedsRateList.h"

namespace farm {

void SeedsRateList::ShowCountdown() {
    if (TimeRemainingInPriceChangings)
        TimeRemainingInPriceChangings->text =
            "SEEDS PRICES WILL BE UPDATED IN " + ShopsManager::CountdownText(keys::Timer.Get());
}

void SeedsRateList::OnEnable() {
    if (TotalCash) TotalCash->text = std::to_string(ShopsManager::TotalCash().Get());
    if (TotalSC) TotalSC->text = std::to_string(ShopsManager::TotalSC().Get());
    if (TotalGC) TotalGC->text = std::to_string(ShopsManager::TotalGC().Get());
    ShowCountdown();
    SeedSelected(SeedSelectedName);
    // A board closed and opened again within a second keeps one countdown.
    CancelInvoke(&SeedsRateList::CheckTimer);
    Invoke(&SeedsRateList::CheckTimer, 1.f);
}

void SeedsRateList::SeedSelected(const std::string& SeedName) {
    SeedSelectedName = SeedName;
    const std::string* key = ShopsManager::PriceKeyOf(SeedName);
    // The name is already stored at this point, so an unknown one also makes the next OnEnable
    // stop here, leaving the last prices standing.
    if (!key) return;
    const std::vector<int>* prices = Shops ? Shops->PricesOf(SeedName) : nullptr;
    for (size_t i = 0; i < shopsPrices.size(); ++i) {
        if (i < ShopStatus.size() && ShopStatus[i])
            ShopStatus[i]->sprite =
                keys::PriceStatus(*key, static_cast<int>(i)).Get() == 1 ? IncreasingPointer : DecreasingPointer;
        if (shopsPrices[i] && prices && i < prices->size()) shopsPrices[i]->text = std::to_string((*prices)[i]);
    }
}

void SeedsRateList::CheckTimer() {
    if (!gameObject()->activeInHierarchy()) return; // the next opening starts the countdown again
    Invoke(&SeedsRateList::CheckTimer, 1.f);
    ShowCountdown();
}

} // namespace farm
