#pragma once
// A working machine: the plough, seeder, sprayer and trolley behind a tractor, and the harvester,
// which drives itself. At a field entrance it decides from the field's stored status whether its
// job may start there, starts the job clock, counts the field parts (plough, seeder, trolley) or
// crops (sprayer, harvester) it touches while the job is on, and completes the job above 85 %.
// Detaching leaves it where it stands; it can be hitched again once the tractor has moved away.
#include <string>
#include <vector>

#include "farm/gameplay/FarmNames.h"
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/JobMachine.h"
#include "farm/machinery/MachineRules.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"

namespace engine {
class Animator;
class BoxCollider;
class Collider;
class FixedJoint;
class Rigidbody;
class TrailRenderer;
class VehicleController;
class VehicleCamera;
class VehicleCameraSettings;
} // namespace engine

namespace farm {

class InitializeCrops;

class MachineJob final : public JobMachine {
public:
    using JobToDo = farm::JobToDo;
    using CropToGrow = farm::CropToGrow;
    template <class T>
    using Ref = engine::Ref<T>;

    float OnOffTime = 0.3f;
    float OnPos = -0.1f;
    float OffPos = -0.5f;
    float CurrPos = -0.1f;
    Ref<engine::TrailRenderer> Trail;
    Ref<engine::TrailRenderer> CurrentTrail;
    Ref<engine::GameObject> Tag;
    int PixelsSize = 10;
    engine::TexturePtr Brush;
    JobToDo Job = JobToDo::plowing;
    CropToGrow Crop = CropToGrow::none;
    Ref<GameManager> GM;
    Ref<engine::Transform> Player;
    float DistanceOfCam = 10;
    float HeightOfCam = 4;
    int mask = ~0;
    Ref<engine::Transform> ReferenceTransform;
    Ref<engine::VehicleCamera> vehicleCam;
    float startTime = 0;
    float journeyLength = 3;
    Ref<engine::VehicleCameraSettings> CamConfig;
    float CameraStartingHeight = 0;
    int HowMuchfieldPartsDone = -1;
    std::vector<engine::Vector3> AttachedPos;
    float DistanceForReAttaching = 1;
    bool ThisMachineIsSelected = false;
    bool Unlocked = false;
    bool DisplayOneWarning = false;
    bool DoingHarvesting = false;
    Ref<engine::GameObject> Effects;
    // The seeder's load as it is seen: one object per crop in CropToGrow order from corn, shown while
    // the seeder holds that crop.
    std::vector<Ref<engine::GameObject>> LoadShown;
    // Hitched, the body's box reaches across this working width (metres); 0 keeps the body's own.
    float WorkWidth = 0;
    // The designers' numbers (data/machinery.json).
    MachineRules Rules;
    // Ground painting: the mark's width in metres (0: PixelsSize texels) and the seconds between marks.
    float PaintWidth = 0;
    float PaintEvery = 0.1f;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    // A crop the machine already stands in when counting becomes allowed counts then.
    void OnTriggerStay(engine::Collider* other) override;

    void FillCrop() override;
    void ActiveEffect();
    void MuteTractor();
    void FreezeTime();
    engine::Routine DecreaseSpeed();
    void DetachMachine() override;
    void LateDetach();
    void InstantiatingNewTrail(float zpos) override;
    // One painting step; it plans the next one itself while counting is allowed.
    void StartTexturing();

    // What the farm manager asks of a machine.
    engine::GameObject* EffectsObject() const override { return Effects.get(); }
    engine::GameObject* TagObject() const override { return Tag.get(); }
    engine::GameObject* CurrentTrailObject() const override;
    void DestroyCurrentTrail() override;
    void ClearJobProgress() override;
    void SetSelected(bool selected) override { ThisMachineIsSelected = selected; }
    float CameraDistance() const override { return DistanceOfCam; }
    float CameraHeight() const override { return HeightOfCam; }

    // The machine's own parts, as the attach zone and the tests see them.
    engine::BoxCollider* RootCollider() const;       // touches the attach zone while parked
    std::vector<engine::BoxCollider*> BodyColliders() const; // child 0: the body
    engine::Animator* MachineAnimator() const;
    engine::Rigidbody* Body() const;
    // The hitch to the tractor while attached, else null.
    engine::FixedJoint* Hitch() const;
    // The hitch position behind tractor `vehicleId`, false when there is none to use.
    bool HitchPositionFor(int vehicleId, engine::Vector3& local) const;

private:
    friend class AttachMachine;

    void EnteredEntrance(engine::GameObject* entrance);
    void LeftEntrance(engine::GameObject* entrance);
    void CountFieldPart(engine::GameObject* part);
    void CountCrop(engine::GameObject* crop);
    void ShowProgress(double percent) const;
    void CompleteAfterParts(InitializeCrops& field);
    void CompleteAfterCrops(InitializeCrops& field);
    void Complete();
    void CapTopSpeed(float cap);
    void ShowPopUp(const std::string& title, const std::string& mesg) const;
    void SetOn(bool on) const;
    void StartTrackAtJobStart();
    void MoveTrack();
    void WatchParkedMachine();
    void WatchLeftTractor();
    void SettleCamera() const;
    void FindPlayer();
    float Now() const;
    // The body box across the working width while hitched, and back to the body's own after.
    void Widen();
    void Narrow();

    bool warnedHitch_ = false; // one log line for a hitch list without this tractor
    float bodyWidth_ = 0;      // the body box's own width while it is widened
    // The field entrance the machine is in, and the tractor it was detached from there: that
    // tractor keeps the field's top speed only until it leaves the field without the machine.
    Ref<engine::Collider> entranceIn_;
    Ref<engine::VehicleController> leftInField_;
};

} // namespace farm
