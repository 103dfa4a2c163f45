#pragma once
// The wallet on the driving screen: cash, gold coins and silver coins as the store holds them, and
// each change shown briefly beside its balance ("+99" after a job, "-480" after buying seed).
#include <array>

#include "farm/market/ShopsManager.h"

namespace farm {

class WalletHud final : public engine::Component {
public:
    // In the order cash, gold coins, silver coins.
    std::array<engine::Ref<engine::Text>, 3> Amounts;
    std::array<engine::Ref<engine::Text>, 3> Changes;
    float ChangeSeconds = 2.5f; // how long a change stays up (real time: it shows over panels too)
    engine::Color GainColor{0.55f, 0.95f, 0.45f, 1};
    engine::Color SpendColor{1.f, 0.5f, 0.42f, 1};

    static int Index(Currency c) { return static_cast<int>(c); }
    // The balance shown now.
    long long Shown(Currency c) const { return shown_[static_cast<size_t>(Index(c))]; }
    // Seconds the change beside a balance stays up; 0 when none is shown.
    float ChangeLeft(Currency c) const { return left_[static_cast<size_t>(Index(c))]; }

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Read(bool showChanges);
    std::array<long long, 3> shown_{};
    std::array<float, 3> left_{};
};

} // namespace farm
