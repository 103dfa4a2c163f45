/*
 * Polls the three stored balances each frame, writes them to their labels and shows any difference
 * from the last reading beside its balance. Because it compares readings, code that changes a
 * balance need not tell it. The arrays are indexed by the Currency value, so their order follows
 * that enum.
 */
#include "farm/market/WalletHud.h"

#include <string>

namespace farm {

namespace {
constexpr Currency kOrder[] = {Currency::Cash, Currency::GC, Currency::SC};
constexpr float kFade = 0.5f; // the last part of a change's time, fading out
} // namespace

void WalletHud::OnEnable() {
    // What the store holds when the screen comes up is no change.
    Read(false);
}

void WalletHud::LateUpdate() {
    Read(true);
    const float dt = engine::Time::unscaledDeltaTime();
    for (size_t i = 0; i < 3; ++i) {
        if (left_[i] <= 0) continue;
        // Clamped to exactly 0, which the test for hiding the label relies on.
        left_[i] = std::max(0.f, left_[i] - dt);
        engine::Text* change = Changes[i].get();
        if (!change) continue;
        if (left_[i] == 0) {
            change->gameObject()->SetActive(false);
            continue;
        }
        // With 2.5 seconds the change is opaque for 2, then fades: 0.25 left gives an alpha of
        // 0.5.
        change->color.a = std::min(1.f, left_[i] / kFade);
    }
}

void WalletHud::Read(bool showChanges) {
    for (Currency c : kOrder) {
        const size_t i = static_cast<size_t>(Index(c));
        const long long now = ShopsManager::BalanceKey(c).Get();
        const long long delta = now - shown_[i];
        shown_[i] = now;
        if (engine::Text* amount = Amounts[i].get()) amount->text = std::to_string(now);
        if (!showChanges || delta == 0) continue;
        // A new change replaces the one showing and restarts its time; the two are not added up.
        left_[i] = ChangeSeconds;
        if (engine::Text* change = Changes[i].get()) {
            change->text = (delta > 0 ? "+" : "") + std::to_string(delta);
            change->color = delta > 0 ? GainColor : SpendColor;
            change->gameObject()->SetActive(true);
        }
    }
    if (!showChanges)
        for (size_t i = 0; i < 3; ++i) {
            left_[i] = 0;
            if (engine::Text* change = Changes[i].get()) change->gameObject()->SetActive(false);
        }
}

} // namespace farm
