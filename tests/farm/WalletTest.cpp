// The wallet: earnings with their lifetime tallies, held at the 32-bit limit, and purchases that
// are refused with the pop-up when the balance is short.
#include <climits>

#include "farm/market/ShopsManager.h"
#include "platform/audio/AudioSource.h"
#include "scenes/FarmDressing.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;

// Checks the wallet through its stored keys and the in-memory mirrors of the balances. Earning
// raises a balance and its lifetime tally, both held at INT_MAX, while spending lowers the balance
// alone or refuses and shows a pop-up. Store writes all six numbers and reloads the mirrors, and
// Stored reads the keys back; other tests write keys directly, so that the mirrors start out
// stale.
class WalletTest : public testing::FarmTest {
protected:
    // Compared as a whole, so a payment that also touches another currency or tally fails the
    // test.
    struct Wallet {
        int cash, gc, sc, cashTally, gcTally, scTally;
        bool operator==(const Wallet&) const = default;
    };
    static Wallet Stored() {
        return {ShopsManager::TotalCash().Get(),           ShopsManager::TotalGC().Get(),
                ShopsManager::TotalSC().Get(),             ShopsManager::LifetimeKey(Currency::Cash).Get(),
                ShopsManager::LifetimeKey(Currency::GC).Get(), ShopsManager::LifetimeKey(Currency::SC).Get()};
    }
    static void Store(const Wallet& w) {
        ShopsManager::TotalCash().Set(w.cash);
        ShopsManager::TotalGC().Set(w.gc);
        ShopsManager::TotalSC().Set(w.sc);
        ShopsManager::LifetimeKey(Currency::Cash).Set(w.cashTally);
        ShopsManager::LifetimeKey(Currency::GC).Set(w.gcTally);
        ShopsManager::LifetimeKey(Currency::SC).Set(w.scTally);
        // Has to come last: it brings the mirrors in line with the keys just written.
        ShopsManager::LoadWallet();
    }
};

TEST_F(WalletTest, UpdateCoinsPaysOneCoinKindAndItsTally) {
    // Tallies are saved under this exact text, so changing it would cut players off from the
    // totals they have stored.
    EXPECT_EQ(ShopsManager::LifetimeKey(Currency::SC).text, "TotalTotalSCCoins");
    struct Case {
        int coins;
        bool gc;
        Wallet after;
    };
    const Wallet start{1000, 10, 40, 5000, 30, 400};
    const Case cases[] = {
        {25, false, {1000, 10, 65, 5000, 30, 425}},
        {99, true, {1000, 109, 40, 5000, 129, 400}},
        {0, false, start},
        {-25, false, start}, // not an earning: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + (c.gc ? " GC" : " SC"));
        Store(start);
        // For 25 SC the balance goes from 40 to 65 and the tally from 400 to 425, with cash and GC
        // unchanged.
        ShopsManager::UpdateCoins(c.coins, c.gc);
        EXPECT_EQ(Stored(), c.after);
        EXPECT_EQ(ShopsManager::TotalGCCoinsAmount, c.after.gc);
        EXPECT_EQ(ShopsManager::TotalSCCoinsAmount, c.after.sc);
    }
}

TEST_F(WalletTest, EarningsStopAtTheLimitInsteadOfWrapping) {
    struct Case {
        Currency currency;
        int balance, tally, amount, balanceAfter, tallyAfter;
    };
    // Balance and tally are capped separately. In the first case INT_MAX - 10 + 25 would overflow
    // by 15, so the balance stops at INT_MAX while the tally still goes from 100 to 125.
    const Case cases[] = {
        {Currency::SC, INT_MAX - 10, 100, 25, INT_MAX, 125},
        {Currency::SC, 100, INT_MAX - 1, 25, 125, INT_MAX},
        {Currency::GC, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {Currency::Cash, INT_MAX - 250, 0, 250, INT_MAX, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.amount));
        // Written without LoadWallet, so the mirror check below shows that Earn itself brings the
        // mirror up to date.
        ShopsManager::BalanceKey(c.currency).Set(c.balance);
        ShopsManager::LifetimeKey(c.currency).Set(c.tally);
        ShopsManager::Earn(c.currency, c.amount);
        EXPECT_EQ(ShopsManager::BalanceKey(c.currency).Get(), c.balanceAfter);
        EXPECT_EQ(ShopsManager::LifetimeKey(c.currency).Get(), c.tallyAfter);
        EXPECT_EQ(ShopsManager::Mirror(c.currency), c.balanceAfter);
    }
}

TEST_F(WalletTest, EarningsAddToTheStoredBalanceNotAStaleMirror) {
    Store({0, 0, 300, 0, 0, 300});
    ShopsManager::TotalSC().Set(500); // changed elsewhere, mirror not reloaded
    ShopsManager::UpdateCoins(99, false);
    // 500 + 99 = 599; adding to the stale mirror of 300 would give 399 and lose the other change.
    EXPECT_EQ(ShopsManager::TotalSC().Get(), 599);
    EXPECT_EQ(ShopsManager::TotalSCCoinsAmount, 599);
}

TEST_F(WalletTest, SpendingPaysOnlyWhatTheBalanceHolds) {
    GameObject* popUp = nullptr;
    engine::AudioSource* sound = nullptr;
    world.Build([&] {
        popUp = world.CreateGameObject("NotEnoughCashPopUp");
        sound = popUp->AddComponent<engine::AudioSource>();
        sound->clip = farm::StockSound("click");
        // Otherwise showing the pop-up could start the sound by itself and hide whether Spend
        // played it.
        sound->playOnAwake = false;
        popUp->SetActive(false);
    });
    struct Case {
        Currency currency;
        int balance, price, soundsSetting;
        bool paid, popUpShown;
        int after, plays;
    };
    // Price and balance may be equal, and a price of 0 is paid from an empty balance. A negative
    // price is refused without the pop-up, since it is no lack of money.
    const Case cases[] = {
        {Currency::Cash, 499, 500, 0, false, true, 499, 1},  // one short
        {Currency::Cash, 500, 500, 0, true, false, 0, 0},    // exactly enough
        {Currency::Cash, 800, 500, 0, true, false, 300, 0},
        {Currency::GC, 2, 3, 1, false, true, 2, 0},          // sounds off: silent pop-up
        {Currency::Cash, 100, -50, 0, false, false, 100, 0}, // not a price
        {Currency::SC, 0, 0, 0, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " - " + std::to_string(c.price));
        // Pop-up and sound are put back before each case, or the last refusal would carry over.
        popUp->SetActive(false);
        sound->Stop();
        // The setting works in reverse: 0 means sounds on and 1 means off.
        keys::Sounds.Set(c.soundsSetting);
        ShopsManager::BalanceKey(c.currency).Set(c.balance);
        ShopsManager::LifetimeKey(c.currency).Set(7000);
        EXPECT_EQ(ShopsManager::Spend(c.currency, c.price, popUp), c.paid);
        EXPECT_EQ(ShopsManager::BalanceKey(c.currency).Get(), c.after);
        // Holds after a refusal as well: in the -50 case the cash mirror goes from the earlier 300
        // to the stored 100.
        EXPECT_EQ(ShopsManager::Mirror(c.currency), c.after);
        EXPECT_EQ(ShopsManager::LifetimeKey(c.currency).Get(), 7000) << "spending never lowers the tally";
        EXPECT_EQ(popUp->activeSelf(), c.popUpShown);
        EXPECT_EQ(sound->isPlaying(), c.plays == 1);
    }
    ShopsManager::TotalCash().Set(10);
    // The refusal must work without a pop-up to show, and the balance stays at 10.
    EXPECT_FALSE(ShopsManager::Spend(Currency::Cash, 20, nullptr)); // a screen without the pop-up
    EXPECT_EQ(ShopsManager::TotalCash().Get(), 10);
}

} // namespace
} // namespace farm
