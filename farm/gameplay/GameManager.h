#pragma once
// The farm scene's one manager: vehicles, machines, fields and panels, the current job in a few
// process-wide values, the saved game restored at farm start, the job buttons and the handlers of
// pause, seed prices, panels, detaching and the way home.
#include <functional>
#include <string>
#include <vector>

#include "farm/gameplay/FarmNames.h"
#include "farm/gameplay/JobField.h"
#include "farm/gameplay/JobMachine.h"
#include "farm/gameplay/JobRewards.h"
#include "platform/ads/AdvertListener.h"
#include "platform/ui/Ui.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/engine/ProcessState.h"

namespace farm {

class GameManager final : public engine::Component, public ads::AdvertListener {
public:
    using JobToDo = farm::JobToDo;
    using CropToGrow = farm::CropToGrow;
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    GameObjectRef NoInternetPanel;
    GameObjectRef TractorControls;
    GameObjectRef SwitchingButton;
    GameObjectRef SwitchTractorImage;
    GameObjectRef SwitchHarviImage;
    Ref<engine::Image> JobPercentSlider;
    Ref<engine::Text> JobPerText;
    Ref<engine::Text> TimeLeftText;
    GameObjectRef DetachButton;
    GameObjectRef plowingButton;
    GameObjectRef seedingButton;
    GameObjectRef sprayingButton;
    GameObjectRef harvestingButton;
    engine::SpritePtr JobOnBtn;
    engine::SpritePtr JobOffBtn;
    GameObjectRef trolleyButton;
    GameObjectRef plow;
    GameObjectRef seeder;
    GameObjectRef sprayer;
    GameObjectRef harvestor;
    GameObjectRef trolly;
    double JobDonePer = 0;
    GameObjectRef GameWinPanel;
    GameObjectRef GameOverPanel;
    std::vector<Ref<engine::VehicleController>> Vehicles;
    GameObjectRef FieldPopUpStatus;
    std::vector<Ref<JobField>> AllFields;
    GameObjectRef LoadingImage;
    GameObjectRef ProfileStats;
    GameObjectRef ProfileSelectionPanel;
    Ref<engine::Slider> LoadingSlider;
    GameObjectRef Player;
    GameObjectRef Sounds;
    GameObjectRef FreeCoinsButton;
    // The map's root (its button and full-screen map): hidden while a job's clock runs.
    GameObjectRef MapRoot;
    // While it is shown time stays stopped: only its own controls resume play.
    GameObjectRef PausePanel;
    // The farm's ground. A saved place farther off it than SavedPlaceReach (sideways, above or
    // below) comes from a damaged save and counts as no saved place.
    engine::Vector3 FarmCenter{400, 0, 400};
    engine::Vector2 FarmSize{800, 800};
    float SavedPlaceReach = 100;
    bool OnTheFarm(engine::Vector3 place) const;
    // Where a stuck tractor is put back on the road.
    engine::Vector3 RescuePosition{380, 1, 450};
    engine::Vector3 RescueEulerAngles{0, 180, 0};
    // What harvesting and trolley jobs pay, and the experience of every won job.
    JobRewards Rewards;
    // Pays cash into the wallet (the market sets it); unset, the stored balance is raised directly.
    std::function<void(int cash)> PayCash;
    float RescueTopSpeed = 15;              // km/h of a vehicle put back on the road
    float SavePlaceSeconds = 30;            // the vehicles' places are saved this often
    float SavePlaceAfterDetachSeconds = 2;  // and this long after a detach

    // Process-wide: shared by every farm component, kept across scene changes.
    static inline int TimeLeft = 0;
    static inline bool CanStartJob = false;
    static inline bool StartJob = false;
    static inline JobToDo Job = JobToDo::plowing;
    static inline int selectedVehicleID = 0;
    static inline bool FreezeGamePlay = false;
    static void ResetStatics();
    static inline const bool registered_ = engine::ProcessState::Register("GameManager", &GameManager::ResetStatics);

    static constexpr int HarvesterIndex = 6;

    // Farm start.
    void Awake() override;

    void AssignJob();
    void SomeProgressMade();
    void EnableButton(JobToDo job);
    void DisableButton(JobToDo job);
    void StartingJobToggle();
    void ActiveEffect();
    void LateFarming();
    void MuteTractor();
    void EnableVehicleSounds();
    void ShowSeedRates(engine::GameObject* SeedsPanel);
    void ClosePanel(engine::GameObject* panel);
    void PauseGame(engine::GameObject* PausePanel);
    void NextJob();
    void Home();
    engine::Routine LoadAsync(int sceneIndex);
    void DetachMachine();
    engine::Routine DecreaseSpeed();

    // Job clock, win and failure.
    void TimerForJob();
    void GameWin();
    void GameFailed();
    void RestartTask();

    // Vehicle switching, saved positions and rescue.
    void AssignSyncPos();
    void SyncPlayerLastPos();
    void SwitchBetweenTractorAndHarvi();
    void ShowRescuePanel(engine::GameObject* Panel);
    void RescueCurrent();
    void RescueAll();
    void DoubleReward();
    void FreeCoins(engine::GameObject* CoinBtn);
    void ResetThisVehicle();
    void ResetMachines();
    void GiveFreeCoins();
    // The harvester is owned: its switch button shows, with the picture of the vehicle to switch to.
    void OfferHarvester();
    // The job whose clock runs: its machine is the one a time-out or restart cleans, whichever
    // vehicle is driven by then.
    void JobClockStarted() { timedJob_ = Job; }
    JobToDo TimedJob() const { return timedJob_; }

    // The advertising manager's side.
    bool RewardedAdvertWatched(int rescueCode) override;
    engine::GameObject* NoAdvertPopUp() const override { return NoInternetPanel.get(); }

    // The machine object and job button of a job; null for a job without one.
    engine::GameObject* MachineOf(JobToDo job) const;
    engine::GameObject* JobButtonOf(JobToDo job) const;
    // The chosen tractor ("VehicleId"), or null when the list has no such entry.
    engine::VehicleController* ChosenTractor() const;
    engine::VehicleController* Harvester() const;
    // Shows or hides the boxes of the job's progress and time left (the parents of JobPerText and TimeLeftText).
    void ShowJobBoxes(bool shown) const;
    // The text "title" or "mesg" of the field's pop-up (FieldPopUpStatus), or null when it has none.
    engine::Text* PopUpLabel(const char* name) const;
    // The machine hanging behind the chosen tractor, or null.
    engine::GameObject* HitchedMachine() const;

private:
    bool loadingScene_ = false; // a second home press must not start a second load
    JobToDo timedJob_ = JobToDo::plowing;

    void SetButtonPicture(engine::GameObject* button, const engine::SpritePtr& picture) const;
    static void SetMachineOn(engine::GameObject* machine, bool on);
    void StopPlayerSounds() const;
    void PlayPlayerSounds() const;
    void EndMachineJob(JobToDo job, bool hideButton);
    void LayOutJobFieldAgain();
    void ReleaseDrivingControls() const;
    void PointCameraAt(engine::GameObject* vehicle) const;
    void DriveHarvester(engine::VehicleController& tractor, engine::VehicleController& harvester);
    void DriveTractor(engine::VehicleController& tractor, engine::VehicleController* harvester);
    void SendHome(engine::GameObject* machine, bool showLoad);
    void DetachFromTractor(JobMachine& machine);
};

} // namespace farm
