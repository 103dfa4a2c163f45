#pragma once
// The farm's seed price board: one crop's price at every shop with a rising or falling pointer,
// the wallet, and the countdown to the next re-draw. It only reads.
#include <string>
#include <vector>

#include "farm/market/ShopsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace farm {

class SeedsRateList final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    std::vector<Ref<engine::Text>> shopsPrices; // one per shop, in shop order
    std::vector<Ref<engine::Image>> ShopStatus;
    engine::SpritePtr IncreasingPointer;
    engine::SpritePtr DecreasingPointer;
    Ref<ShopsManager> Shops;
    std::string SeedSelectedName = "corn";
    Ref<engine::Text> TotalCash;
    Ref<engine::Text> TotalSC;
    Ref<engine::Text> TotalGC;
    Ref<engine::Text> TimeRemainingInPriceChangings;

    void OnEnable() override;
    // Bound to the six crop buttons; a name that is no seed changes nothing on screen.
    void SeedSelected(const std::string& SeedName);
    void CheckTimer();

private:
    void ShowCountdown();
};

} // namespace farm
