#pragma once
// One numbered field: its status through fresh -> soiled -> seeded -> canstartspraying -> sprayed
// -> canstartharvesting -> harvested -> barren, kept in the store, its look (ground, crops, farm
// workers), its crop growth and what it tells a tractor that drives in without a machine.
#include <array>
#include <optional>
#include <string>

#include "farm/fields/FieldPlatform.h"
#include "farm/gameplay/FarmNames.h"
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/JobField.h"

namespace farm {

class RealTimer;

class InitializeCrops final : public JobField {
public:
    using fieldCurrentStatus = farm::fieldCurrentStatus;
    template <class T>
    using Ref = engine::Ref<T>;

    // Ground looks by phase: fresh, soiled, seeded and canstartspraying, sprayed and
    // canstartharvesting, harvested and barren.
    static constexpr int PhaseCount = 6;

    bool CropIsfullyGrownForSpraying = false;
    bool CropIsfullyGrown = false;
    Ref<engine::GameObject> FieldParts;
    std::array<int, 4> TimeForJobs{}; // seconds: ploughing, seeding, spraying, harvesting
    Ref<GameManager> GM;
    std::array<engine::MaterialPtr, PhaseCount> fieldPhaseMat;
    int totalfieldParts = 0;
    int totalCropsInitialized = 0;
    Ref<engine::GameObject> Crops; // the crop plant template
    engine::MaterialPtr CropsMat;
    engine::MaterialPtr SprayedCropsMat;
    std::string fieldName;
    fieldCurrentStatus fieldStatus = fieldCurrentStatus::fresh;
    CropToGrow cropType = CropToGrow::none;
    Ref<RealTimer> TimerReference;
    Ref<engine::GameObject> Farmers;
    Ref<engine::VehicleController> Player;
    bool DisplayOneWarning = false;
    float AddSprayingTimeFactor = 0;

    void Awake() override;

    void FieldStatus(bool initializeCrops) override;
    void StartRealTimer();
    void StartGowingCrop();
    void GrowPlant();
    void MuteTractor();
    void FreezeTime();
    engine::Routine DecreaseSpeed();

    // A body entering or leaving the field's trigger volume.
    void OnTriggerEnter(engine::Collider* other) override { BodyEntered(ObjectOf(other)); }
    void OnTriggerExit(engine::Collider* other) override { BodyLeft(ObjectOf(other)); }
    void BodyEntered(engine::GameObject* body);
    void BodyLeft(engine::GameObject* body);

    const std::string& FieldName() const override { return fieldName; }
    void ResetCropCount() override { totalCropsInitialized = 0; }

    // The stored status, or none for a text that names no status.
    std::optional<fieldCurrentStatus> StoredStatus() const;

private:
    std::string StoredStatusText() const;
    void StoreStatus(fieldCurrentStatus status) const;
    void SetPartColliders(bool on) const;
    void SetGround(int phase) const;
    void RemoveCrops();
    void HideFarmers() const;
    void ShowFarmers() const;
    void StoreTimeForJob(int job) const;
    void MakeCropsWorkable(const engine::MaterialPtr& look);
    bool FarmersShown() const;
};

} // namespace farm
