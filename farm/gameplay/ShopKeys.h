#pragma once
// The price and wallet key texts, as ShopsManager's process-wide constants. The market's
// ShopsManager takes them over by deriving from this.
#include <string>

#include "farm/gameplay/Keys.h"
#include "platform/engine/ProcessState.h"

namespace farm {

struct ShopKeys {
    static inline const std::string CornKey = "CornPrice";
    static inline const std::string SunFlowerKey = "SunFlowerPrices";
    static inline const std::string RiceKey = "RicePrice";
    static inline const std::string SugarKey = "SugarPrice";
    static inline const std::string CottonKey = "CottonPrice";
    static inline const std::string WheatKey = "WheatPrice";
    static inline const std::string TotalCashKey = "TotalCash";
    static inline const std::string TotalGCKey = "TotalGCCoins";
    static inline const std::string TotalSCKey = "TotalSCCoins";
    // The seed the shop screen has selected.
    static inline std::string SeedSelected = "corn";

    static IntKey TotalCash() { return {TotalCashKey, 0}; }
    static IntKey TotalGC() { return {TotalGCKey, 0}; }
    static IntKey TotalSC() { return {TotalSCKey, 0}; }
    static void ResetStatics() { SeedSelected = "corn"; }
    static inline const bool registered_ = engine::ProcessState::Register("ShopKeys", &ShopKeys::ResetStatics);
};

} // namespace farm
