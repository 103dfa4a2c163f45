/*
 * Pays a finished job's silver coins, words the result from the field's new status and can pay the
 * same amount once more after an advert. RewardCoins has to run before RewardCompleted, since it
 * stores the amount and allows one new doubling.
 */
#include "farm/market/GameWon.h"

#include "farm/gameplay/FarmNames.h"
#include "farm/gameplay/GameOverPanel.h"
#include "farm/gameplay/Keys.h"
#include "farm/market/ShopsManager.h"

namespace farm {

void GameWon::OnEnable() {
    if (DoubleReward) DoubleReward->SetActive(true);
    ShowChosenAvatar(ProfileAvatar.get(), Avatars);
    if (FieldStatus) FieldStatus->text = "";
}

void GameWon::RewardCoins(int SilverCoins, const std::string& NewFieldStatus) {
    SilverCoinsRewarded = SilverCoins;
    doubled_ = false;
    ShopsManager::UpdateCoins(SilverCoins, false);
    if (SCText) SCText->text = std::to_string(SilverCoins);

    const char* done = nullptr;
    const char* next = nullptr;
    using S = fieldCurrentStatus;
    // An unknown status, or one without a case here, leaves both pointers null and the texts
    // untouched; the coins are already paid by then.
    if (auto status = StatusFromName(NewFieldStatus)) switch (*status) {
        case S::soiled:
            done = "CONGRATULATIONS YOU SUCCESSFULLY SOILED THE FIELD";
            next = "THE FIELD IS NOW READY TO BE SEEDED";
            break;
        case S::seeded:
            done = "CONGRATULATIONS YOU SUCCESSFULLY SEEDED THE FIELD";
            next = "THE FIELD IS NOW READY TO BE SPRAYED";
            break;
        case S::sprayed:
        case S::canstartharvesting:
            done = "CONGRATULATIONS YOU SUCCESSFULLY SPRAYED THE FIELD";
            next = "THE FIELD WILL BE READY TO BE HARVESTED ONCE CROP GROWS FULLY";
            break;
        case S::harvested:
            done = "CONGRATULATIONS YOU SUCCESSFULLY HARVESTED THE FIELD";
            next = "YOU COMPLETED ALL JOBS ON THIS FIELD";
            break;
        case S::barren: // the trolley has cleared a harvested field
            done = "CONGRATULATIONS YOU SUCCESSFULLY CLEARED THE FIELD";
            next = "YOU COMPLETED ALL JOBS ON THIS FIELD";
            break;
        default: break;
        }
    if (done && FieldStatus) FieldStatus->text = done;
    if (next && NextJobStatus) NextJobStatus->text = next;

    // Seeding uses up the load, so the stored crop is cleared before the seeder is told to
    // refresh.
    if (NewFieldStatus == StatusName(S::seeded)) {
        keys::CropInSeeder.Set("");
        if (Seeder) Seeder->FillCrop();
    }
}

void GameWon::RewardCompleted() {
    if (DoubleReward) DoubleReward->SetActive(false);
    if (doubled_) return; // a second callback for the same advert pays nothing more
    doubled_ = true;
    ShopsManager::UpdateCoins(SilverCoinsRewarded, false);
    // The wallet gets only the second payment, while the label shows the sum: a reward of 50 reads
    // 100. The addition stops at the integer limit instead of overflowing.
    if (SCText) SCText->text = std::to_string(engine::AddSaturated(SilverCoinsRewarded, SilverCoinsRewarded));
}

// Other reward purposes return false and pay nothing.
bool GameWon::RewardedAdvertWatched(int rescueCode) {
    if (rescueCode != static_cast<int>(RescueCode::DoubleReward)) return false;
    RewardCompleted();
    return true;
}

} // namespace farm
