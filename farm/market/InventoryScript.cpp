/*
 * Moves seed between the shed's stored sack counts and the seeder's single stored crop, always by
 * whole loads. Enabling the screen picks the first crop that can be used; SeedSelected then sets
 * the buttons and text for it. Both move methods write the keys first, then refresh the seeder and
 * run SeedSelected again, so the screen follows the stored values.
 */
#include "farm/market/InventoryScript.h"
#include "farm/gameplay/Layouts.h"

#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/machinery/MachineJob.h"
#include "farm/market/ShopsManager.h"

namespace farm {

namespace {

IntKey ShedCount(const std::string& seed) { return keys::SacksInInventory(seed); }

void SetUsable(engine::Button* button, bool usable) {
    if (button) button->interactable = usable;
}

} // namespace

// The order is shared: SeedsButtons, SackSprites and SacksPerLoad are all read by a name's
// position here, so a change must be made in all of them.
const std::vector<std::string>& InventoryScript::SeedNames() {
    static const std::vector<std::string> names{"corn", "cotton", "rice", "sugarcane", "sunflower", "wheat"};
    return names;
}

int InventoryScript::SeedIndex(const std::string& seedName) {
    const auto& names = SeedNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == seedName) return static_cast<int>(i);
    return -1;
}

// Gives 0 for a name outside the list or a position SacksPerLoad does not cover.
int InventoryScript::LoadOf(const std::string& seedName) const {
    const int i = SeedIndex(seedName);
    return i >= 0 && i < static_cast<int>(SacksPerLoad.size()) ? SacksPerLoad[static_cast<size_t>(i)] : 0;
}

void InventoryScript::UpdateCashCoins() {
    if (TotalCash) TotalCash->text = std::to_string(ShopsManager::TotalCash().Get());
    if (TotalSC) TotalSC->text = std::to_string(ShopsManager::TotalSC().Get());
    if (TotalGC) TotalGC->text = std::to_string(ShopsManager::TotalGC().Get());
}

void InventoryScript::OnEnable() {
    UpdateCashCoins();
    InventoryCheck = 0;
    SeedSelectedName.clear();
    const std::string load = keys::CropInSeeder.Get();
    const auto& names = SeedNames();
    for (size_t i = 0; i < names.size() && i < SeedsButtons.size(); ++i) {
        engine::Button* button = SeedsButtons[i].get();
        engine::GameObject* highlight = button ? layout::HighlightOf(button->gameObject()) : nullptr;
        // A crop in the seeder counts even with no sacks in the shed, so that it can still be
        // selected and put back.
        const bool available = ShedCount(names[i]).Get() > 0 || load == names[i];
        SetUsable(button, available);
        if (!available) {
            Show(highlight, false);
            continue;
        }
        // InventoryCheck turns 1 at the first usable crop, so later ones are enabled but not
        // selected.
        if (InventoryCheck == 0) {
            Show(highlight, true);
            if (SackImage) SackImage->color.a = 1.f;
            InventoryCheck = 1;
            SeedSelected(names[i]);
        }
    }
    if (InventoryCheck == 0) {
        if (SackOfSeed) SackOfSeed->text = "INVENTORY IS EMPTY!";
        if (SackImage) SackImage->color.a = 0.4f;
        // Nothing chosen, so nothing to move either way.
        SetUsable(AddToShed.get(), false);
        SetUsable(AddToSeeder.get(), false);
    }
}

// An unknown name is still remembered, but sprite, buttons and text stay as they are.
void InventoryScript::SeedSelected(const std::string& seedName) {
    SeedSelectedName = seedName;
    const int i = SeedIndex(seedName);
    if (i < 0) return;
    if (SackImage && i < static_cast<int>(SackSprites.size())) SackImage->sprite = SackSprites[static_cast<size_t>(i)];
    if (keys::CropInSeeder.Get() == seedName) {
        SetUsable(AddToSeeder.get(), false);
        SetUsable(AddToShed.get(), true);
        if (SackOfSeed) SackOfSeed->text = std::to_string(LoadOf(seedName)) + " sacks of " + seedName;
    } else {
        const int inShed = ShedCount(seedName).Get();
        // Loading takes a whole load out of the shed.
        SetUsable(AddToSeeder.get(), inShed >= LoadOf(seedName));
        SetUsable(AddToShed.get(), false);
        if (SackOfSeed) SackOfSeed->text = std::to_string(inShed) + " sacks of " + seedName;
    }
}

void InventoryScript::FillSeeder() {
    if (!Seeder) return;
    Show(Seeder->Tag.get(), true);
    Seeder->FillCrop();
}

void InventoryScript::AddSacksToShed() {
    // What goes into the shed is what the seeder holds, whichever crop the screen shows.
    const std::string load = keys::CropInSeeder.Get();
    if (SeedIndex(load) >= 0) {
        const IntKey shed = ShedCount(load);
        // With a load of 5, a shed count of 3 becomes 8; clearing the key afterwards keeps a
        // second press from adding the load again.
        shed.Set(shed.Get() + LoadOf(load));
        keys::CropInSeeder.Set("");
    }
    FillSeeder();
    SeedSelected(SeedSelectedName);
}

void InventoryScript::AddSacksToSeeder() {
    const std::string chosen = SeedSelectedName;
    const std::string load = keys::CropInSeeder.Get();
    // Only a whole load in the shed fills the seeder, and the crop it holds already is not loaded again.
    if (SeedIndex(chosen) >= 0 && chosen != load && ShedCount(chosen).Get() >= LoadOf(chosen)) {
        // Swapping returns the old load before the new one is taken, so no sacks are lost. With
        // loads of 5, changing from corn to wheat takes corn from 0 to 5 and wheat from 7 to 2.
        if (SeedIndex(load) >= 0) {
            const IntKey old = ShedCount(load);
            old.Set(old.Get() + LoadOf(load));
        }
        keys::CropInSeeder.Set(chosen);
        const IntKey shed = ShedCount(chosen);
        shed.Set(shed.Get() - LoadOf(chosen));
    }
    // The refresh runs even when nothing was moved.
    FillSeeder();
    SeedSelected(SeedSelectedName);
}

} // namespace farm
