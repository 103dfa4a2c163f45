/*
 * Shows the stored profile and runs the two ways of changing it: a first profile and a paid edit.
 * Both reset AvatarID to 0, poll every 0.1 seconds to enable their confirm button, and end in
 * ProfileSelected. A paid edit also sets FarmerSelected to 0 while it is open, and CancelEdit puts
 * both keys back and returns the gold. The flag editing_ tells a paid edit from a missing profile,
 * since FarmerSelected is 0 in both.
 */
#include "farm/menus/ProfileStats.h"

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/GameOverPanel.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/PauseScript.h"
#include "farm/gameplay/ShopKeys.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/market/ShopsManager.h"
#include "platform/engine/WholeNumbers.h"
#include "farm/menus/MenuManager.h"
#include "platform/vehicle/DriverFigure.h"

namespace farm {

using engine::GameObject;

bool ProfileStats::InFarm() const { return gameObject()->world().FindObjectOfType<GameManager>() != nullptr; }

// An AvatarID of 0 means nothing is picked yet, so resetting the key keeps the confirm button off
// until SelectAvatar stores a valid id.
bool ProfileStats::Confirmable(const engine::Text* name) const {
    const int id = keys::AvatarID.Get();
    return !NameIn(name).empty() && id >= 1 && static_cast<size_t>(id) <= Avatars.size();
}

void ProfileStats::OnEnable() {
    // Without the editing_ test, showing the card again during a paid edit would open the
    // first-profile panel and clear the avatar just picked.
    if (keys::FarmerSelected.Get() == 0 && !editing_) {
        if (keys::ProfileSelected.Get() == 1) PutName(PlayerName.get(), keys::PlayerName.Get());
        keys::AvatarID.Set(0);
        ShowAvatarHighlight();
        Show(ProfileCred.get(), true);
        if (MenuManager* menu = gameObject()->world().FindObjectOfType<MenuManager>()) {
            // The menu's own profile panel takes the first profile.
            menu->StartCheckName();
            gameObject()->SetActive(false);
        } else {
            engine::Time::SetTimeScale(1);
            if (!IsInvoking(&ProfileStats::CheckName)) Invoke(&ProfileStats::CheckName, 0.1f);
        }
        return;
    }
    FillCard();
}

void ProfileStats::FillCard() {
    // Rank uses whole division: 60 experience gives 60 / 25 = 2, plus 1, so rank 3.
    PlayerRank = RankFor(keys::TotalXP.Get());
    ShowChosenAvatar(ProfileAvatar.get(), Avatars);
    if (UserName) UserName->text = keys::PlayerName.Get();
    if (Rank) Rank->text = RankPrefix + std::to_string(PlayerRank);
    if (TotalXP) TotalXP->text = std::to_string(keys::TotalXP.Get());
    if (TotalCash) TotalCash->text = std::to_string(keys::Lifetime(ShopKeys::TotalCashKey).Get());
    if (TotalGC) TotalGC->text = std::to_string(keys::Lifetime(ShopKeys::TotalGCKey).Get());
    if (TotalSC) TotalSC->text = std::to_string(keys::Lifetime(ShopKeys::TotalSCKey).Get());
}

// Both checks poll while their panel is up and no profile is confirmed; one chain each.
void ProfileStats::CheckName() {
    if (ProfileNextBtn) ProfileNextBtn->interactable = Confirmable(PlayerName.get());
    // The chain ends by itself once the panel is hidden or FarmerSelected becomes 1.
    if (keys::FarmerSelected.Get() == 0 && Shown(ProfileCred.get()) && !IsInvoking(&ProfileStats::CheckName))
        Invoke(&ProfileStats::CheckName, 0.1f);
}

void ProfileStats::EditProfile() {
    if (ProfileDoneBtn) ProfileDoneBtn->interactable = Confirmable(PlayerNameEdit.get());
    if (keys::FarmerSelected.Get() == 0 && Shown(ProfileCredForEditing.get()) && !IsInvoking(&ProfileStats::EditProfile))
        Invoke(&ProfileStats::EditProfile, 0.1f);
}

void ProfileStats::EditProfileWithGC(int GCAmount) {
    if (editing_ || GCAmount < 0) return; // already paid for this change
    // Payment comes before any change of state, so a failed Spend leaves the profile and the
    // panels as they were.
    if (!ShopsManager::Spend(Currency::GC, GCAmount, NotEnoughCashPopUp.get())) return;
    editing_ = true;
    paid_ = GCAmount;
    // Both old values must be read before the keys are zeroed below, as CancelEdit restores from
    // them.
    avatarBefore_ = keys::AvatarID.Get();
    farmerBefore_ = keys::FarmerSelected.Get();
    keys::FarmerSelected.Set(0);
    PutName(PlayerNameEdit.get(), keys::PlayerName.Get());
    Show(ProfileCredForEditing.get(), true);
    keys::AvatarID.Set(0);
    ShowAvatarHighlight();
    // Time runs while the panel is open; on the farm, ProfileSelected and CancelEdit set the scale
    // back to 0.
    engine::Time::SetTimeScale(1);
    if (ProfileDoneBtn) ProfileDoneBtn->interactable = false;
    if (!IsInvoking(&ProfileStats::EditProfile)) Invoke(&ProfileStats::EditProfile, 0.1f);
    FillCard();
}

void ProfileStats::SelectAvatar(int AvatarID) {
    if (AvatarID < 1 || static_cast<size_t>(AvatarID) > Avatars.size()) return;
    keys::AvatarID.Set(AvatarID);
    ShowAvatarHighlight();
}

void ProfileStats::ShowAvatarHighlight() const {
    const int id = keys::AvatarID.Get();
    // Highlight 0 belongs to avatar 1, so an id of 0 switches every highlight off.
    for (size_t i = 0; i < AvatarHighlights.size(); ++i) Show(AvatarHighlights[i].get(), static_cast<int>(i) + 1 == id);
}

void ProfileStats::ProfileSelected(engine::Text* Name) {
    if (!Confirmable(Name)) return; // the confirm buttons are not usable yet
    const bool farm = InFarm();
    if (farm) {
        if (GameManager* gm = gameObject()->world().FindObjectOfType<GameManager>()) {
            // The vehicle index is checked against the list and the slot for null, so the profile
            // is still saved when no vehicle matches.
            const int driven = GameManager::selectedVehicleID;
            if (driven >= 0 && static_cast<size_t>(driven) < gm->Vehicles.size() && gm->Vehicles[static_cast<size_t>(driven)])
                if (auto* figure = gm->Vehicles[static_cast<size_t>(driven)]->GetComponentInChildren<engine::DriverFigure>(true))
                    figure->ShowDriver();
        }
        // The card is part of the paused screen there.
        engine::Time::SetTimeScale(0);
    }
    keys::ProfileSelected.Set(1);
    keys::PlayerName.Set(NameIn(Name));
    // The pause screen shows the new name and avatar at once.
    for (PauseScript* pause : gameObject()->world().FindObjectsOfType<PauseScript>()) pause->RefreshStats();
    // A confirmed name and avatar is a profile, wherever it was made.
    keys::FarmerSelected.Set(1);
    // Clearing these makes the payment final: a later CancelEdit takes its early exit and refunds
    // nothing.
    editing_ = false;
    paid_ = 0;
    CancelInvoke(&ProfileStats::CheckName);
    CancelInvoke(&ProfileStats::EditProfile);
    Show(ProfileCred.get(), false);
    Show(ProfileCredForEditing.get(), false);
    FillCard();
    if (MenuManager* menu = gameObject()->world().FindObjectOfType<MenuManager>()) menu->DisplayRegularMenu();
}

void ProfileStats::CancelEdit() {
    if (!editing_) {
        Show(ProfileCredForEditing.get(), false);
        return;
    }
    editing_ = false;
    // The stored name needs no restoring, because only ProfileSelected writes it.
    keys::AvatarID.Set(avatarBefore_);
    keys::FarmerSelected.Set(farmerBefore_);
    // A refund, not earnings: the lifetime tally stays.
    const IntKey gold = ShopsManager::BalanceKey(Currency::GC);
    // The mirror is set first and the store copies it, so the two agree. With 120 gold and 50 paid
    // both become 170; a sum too large is capped instead of wrapping.
    ShopsManager::Mirror(Currency::GC) = engine::AddSaturated(gold.Get(), paid_);
    gold.Set(ShopsManager::Mirror(Currency::GC));
    paid_ = 0;
    CancelInvoke(&ProfileStats::EditProfile);
    Show(ProfileCredForEditing.get(), false);
    if (InFarm()) engine::Time::SetTimeScale(0);
    FillCard();
}

} // namespace farm
