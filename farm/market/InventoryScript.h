#pragma once
// The seed shed's screen: seeds move between the seeder and the shed in whole loads. Unloading
// puts the seeder's load into the shed; loading takes one load of the chosen crop out of the shed,
// the seeder's old load going back into the shed first. No money changes hands here.
#include <string>
#include <vector>

#include "farm/gameplay/WalletView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace farm {

class MachineJob;

class InventoryScript final : public WalletView {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    std::vector<Ref<engine::Button>> SeedsButtons; // in SeedNames() order; child 0 of each its highlight
    Ref<engine::Text> SackOfSeed;
    Ref<engine::Image> SackImage;
    std::vector<engine::SpritePtr> SackSprites;
    Ref<engine::Button> AddToShed;
    Ref<engine::Button> AddToSeeder;
    int InventoryCheck = 0;
    std::string SeedSelectedName;
    Ref<engine::Text> TotalCash;
    Ref<engine::Text> TotalSC;
    Ref<engine::Text> TotalGC;
    Ref<MachineJob> Seeder;
    // Sacks in one load of each crop, in SeedNames() order (designer data).
    std::vector<int> SacksPerLoad{2, 3, 4, 3, 2, 4};

    // The screen's crops in button order: corn, cotton, rice, sugarcane, sunflower, wheat.
    static const std::vector<std::string>& SeedNames();
    // The index of a seed name in that order, or -1.
    static int SeedIndex(const std::string& seedName);
    // Sacks in one load of the crop, 0 for a name that is no crop.
    int LoadOf(const std::string& seedName) const;

    void OnEnable() override;
    void UpdateCashCoins() override;

    void SeedSelected(const std::string& seedName);
    void AddSacksToShed();
    void AddSacksToSeeder();

private:
    void FillSeeder();
};

} // namespace farm
