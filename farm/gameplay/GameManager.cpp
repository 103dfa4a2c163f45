/*
 * Runs the farm scene's jobs, vehicles, pauses and rescues. Awake restores the driven vehicle from
 * stored keys through AssignSyncPos; StartingJobToggle switches a machine on and starts the clock,
 * which TimerForJob keeps going by scheduling itself until GameWin or GameFailed shows a panel.
 * State is split between fields such as Job, StartJob, TimeLeft and FreezeGamePlay and the stored
 * keys, which methods here often write just before calling another method that reads them.
 * FreezeGamePlay both halts the job clock and keeps the braking routine active, so it is set
 * before DecreaseSpeed starts.
 */
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Braking.h"

#include "farm/gameplay/GameOverPanel.h"
#include "farm/gameplay/JobWonPanel.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/SavePosition.h"
#include "farm/gameplay/SceneLoading.h"
#include "farm/gameplay/ShopKeys.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/gameplay/Sounds.h"
#include "farm/gameplay/WalletView.h"
#include "platform/engine/WholeNumbers.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/DriverFigure.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace farm {

using engine::GameObject;

namespace {


// Takes null and gives null for it, so lookups can be chained, as in MachineJobOn(MachineOf(Job)),
// with one check at the end.
JobMachine* MachineJobOn(GameObject* machine) { return machine ? machine->GetComponent<JobMachine>() : nullptr; }

// Minutes and seconds without leading zeros: 125 s reads "2:5".
std::string ClockText(int seconds) { return std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60); }

} // namespace

void GameManager::ResetStatics() {
    TimeLeft = 0;
    CanStartJob = false;
    StartJob = false;
    Job = JobToDo::plowing;
    selectedVehicleID = 0;
    FreezeGamePlay = false;
}

// ------------------------------------------------------------------ farm start

void GameManager::Awake() {
    if (keys::AmbienceOn()) Show(Sounds, true);
    const int graphics = keys::Graphics.Get();
    // Only 1 and 2 pass through; another stored number, such as 7 or -1, falls back to level 0.
    gameObject()->world().services.qualityLevel = (graphics == 1 || graphics == 2) ? graphics : 0;
    engine::Application::SetTargetFrameRate(60);
    if (keys::MachineBought(JobName(JobToDo::harvesting)).Get() == 1) OfferHarvester();
    // A job that ran when the game was left is not resumed.
    keys::TimerStarts.Set(0);
    // One call is enough, since SyncPlayerLastPos schedules its own next run. The delay leaves the
    // stored place alone until AssignSyncPos below has read it.
    Invoke(&GameManager::SyncPlayerLastPos, SavePlaceSeconds);
    AssignSyncPos();
    CanStartJob = false;
    StartJob = false;
    if (keys::SomeProgressMaded.Get() == 0) Invoke(&GameManager::SomeProgressMade, 10.f);
}

void GameManager::AssignJob() {
    // A stored name that matches no job leaves Job as it was.
    if (auto job = JobFromName(keys::JobToDo.Get())) Job = *job;
}

void GameManager::SomeProgressMade() {
    if (keys::SomeProgressMaded.Get() == 0) keys::SomeProgressMaded.Set(1);
}

// ------------------------------------------------------------------ job buttons

GameObject* GameManager::MachineOf(JobToDo job) const {
    switch (job) {
    case JobToDo::plowing: return plow.get();
    case JobToDo::seeding: return seeder.get();
    case JobToDo::spraying: return sprayer.get();
    case JobToDo::harvesting: return harvestor.get();
    case JobToDo::selling: return trolly.get();
    }
    return nullptr;
}

GameObject* GameManager::JobButtonOf(JobToDo job) const {
    switch (job) {
    case JobToDo::plowing: return plowingButton.get();
    case JobToDo::seeding: return seedingButton.get();
    case JobToDo::spraying: return sprayingButton.get();
    case JobToDo::harvesting: return harvestingButton.get();
    case JobToDo::selling: return trolleyButton.get();
    }
    return nullptr;
}

void GameManager::SetButtonPicture(GameObject* button, const engine::SpritePtr& picture) const {
    if (!button) return;
    if (auto* image = button->GetComponent<engine::Image>()) image->sprite = picture;
}

void GameManager::SetMachineOn(GameObject* machine, bool on) {
    if (!machine) return;
    if (auto* animator = machine->GetComponent<engine::Animator>()) animator->SetBool("On", on);
}

// The trolley's button keeps its own picture; the others show whether a job is switched on at the
// moment they appear.
void GameManager::EnableButton(JobToDo job) {
    GameObject* button = JobButtonOf(job);
    if (job != JobToDo::selling) SetButtonPicture(button, StartJob ? JobOnBtn : JobOffBtn);
    Show(button, true);
}

void GameManager::DisableButton(JobToDo job) { Show(JobButtonOf(job), false); }

void GameManager::ShowJobBoxes(bool shown) const {
    Show(ParentOf(JobPerText.get()), shown);
    Show(ParentOf(TimeLeftText.get()), shown);
}

// Goes from the pop-up to its group of texts, to the child of that name, to its Text; null as soon
// as one link is absent.
engine::Text* GameManager::PopUpLabel(const char* name) const {
    GameObject* texts = layout::PopUpTextsOf(FieldPopUpStatus.get());
    engine::Transform* label = texts ? texts->transform()->Find(name) : nullptr;
    return label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
}

// Switches the machine of the current Job on or off. Only the first switch-on of a job starts the
// clock, because TimerStarts is 1 from then on. Switching off does not stop the clock: off at 260
// s and on again 20 s later, the job goes on with 240 s, not with the full time.
void GameManager::StartingJobToggle() {
    StartJob = !StartJob;
    GameObject* machine = MachineOf(Job);
    GameObject* button = JobButtonOf(Job);
    if (StartJob) {
        Invoke(&GameManager::LateFarming, 0.75f);
        if (keys::TimerStarts.Get() == 0) {
            ShowJobBoxes(true);
            keys::TimerStarts.Set(1);
            // TimerStarts and TimeLeft must both be set before TimerForJob runs: with TimerStarts
            // at 1 and no time left it takes the job as failed. The call also takes the first
            // second at once, so 120 s shows as "1:59".
            TimeLeft = keys::TimeforJob.Get();
            JobClockStarted();
            TimerForJob();
        }
        // A negative amount means that the job has no reward to store here, and the key keeps its
        // earlier value.
        if (const int coins = Rewards.TaskCoins(Job); coins >= 0) keys::SCForTask.Set(coins);
        SetMachineOn(machine, true);
        SetButtonPicture(button, JobOnBtn);
        if (Job == JobToDo::plowing || Job == JobToDo::seeding) Invoke(&GameManager::ActiveEffect, 1.f);
        else if (Job == JobToDo::spraying || Job == JobToDo::harvesting) Invoke(&GameManager::ActiveEffect, 2.5f);
    } else {
        SetMachineOn(machine, false);
        SetButtonPicture(button, JobOffBtn);
        if (Job != JobToDo::selling)
            if (JobMachine* job = MachineJobOn(machine)) Show(job->EffectsObject(), false);
    }
}

void GameManager::ActiveEffect() {
    if (Job == JobToDo::selling) return;
    if (JobMachine* job = MachineJobOn(MachineOf(Job))) Show(job->EffectsObject(), true);
}

// Only plowing and seeding leave a trail. One that exists is shown again if hidden; a new one is
// made only when there is none, so switching off and on does not add a trail each time.
void GameManager::LateFarming() {
    if (Job != JobToDo::plowing && Job != JobToDo::seeding) return;
    JobMachine* job = MachineJobOn(MachineOf(Job));
    if (!job) return;
    GameObject* track = job->CurrentTrailObject();
    if (!track) job->InstantiatingNewTrail(-0.35f);
    else if (!track->activeSelf()) track->SetActive(true);
}

// ------------------------------------------------------------------ sounds, panels, pause

void GameManager::StopPlayerSounds() const {
    if (!Player) return;
    for (auto* sound : Player->GetComponentsInChildren<engine::AudioSource>()) sound->Stop();
}

void GameManager::PlayPlayerSounds() const {
    // Vehicle sounds, like every sound effect, only while sound effects are on.
    if (!Player || !keys::SoundEffectsOn()) return;
    for (auto* sound : Player->GetComponentsInChildren<engine::AudioSource>()) sound->Play();
}

// More than silence: while FreezeGamePlay is set the job clock takes no seconds and a running
// DecreaseSpeed keeps the pedal off. EnableVehicleSounds is the way back.
void GameManager::MuteTractor() {
    FreezeGamePlay = true;
    StopPlayerSounds();
}

void GameManager::EnableVehicleSounds() {
    // A panel closed under the pause screen does not start the game again behind it.
    if (Shown(PausePanel.get())) return;
    FreezeGamePlay = false;
    PlayPlayerSounds();
    engine::Time::SetTimeScale(1.f);
}

void GameManager::ShowSeedRates(GameObject* SeedsPanel) {
    PlaySoundOf(SeedsPanel);
    // Set before the braking starts: the routine tests its condition at its first step and would
    // end at once if nothing were frozen.
    FreezeGamePlay = true;
    StopPlayerSounds();
    StartCoroutine(DecreaseSpeed());
}

void GameManager::ClosePanel(GameObject* panel) {
    FreezeGamePlay = false;
    // Hidden before EnableVehicleSounds, which does nothing while the pause screen is up. When the
    // panel closed is the pause screen itself, it has to be gone by then or the game would stay
    // paused.
    Show(panel, false);
    EnableVehicleSounds();
}

void GameManager::PauseGame(GameObject* PausePanel) {
    // The parameter hides the member of the same name, so the sound is that of the object passed
    // in.
    PlaySoundOf(PausePanel);
    StopPlayerSounds();
    keys::PauseAdCallDB.Set(1);
    engine::Time::SetTimeScale(0.f);
}

void GameManager::NextJob() {
    Show(TractorControls, true);
    engine::AudioListener::volume = 1.f;
    engine::Time::SetTimeScale(1.f);
}

void GameManager::Home() {
    engine::Time::SetTimeScale(1.f);
    Show(LoadingImage, true);
    // A second press while the scene loads must not start another load beside the first.
    if (loadingScene_) return;
    loadingScene_ = true;
    StartCoroutine(LoadAsync(0));
}

engine::Routine GameManager::LoadAsync(int sceneIndex) {
    return LoadSceneShowingProgress(gameObject()->world(), sceneIndex, LoadingSlider);
}

void GameManager::DetachMachine() {
    // This save joins the one already pending. Whichever comes first cancels the other and
    // restarts the cycle, so there is still one cycle afterwards.
    Invoke(&GameManager::SyncPlayerLastPos, SavePlaceAfterDetachSeconds);
    Show(DetachButton, false);
    GameObject* hitched = HitchedMachine();
    JobMachine* machine = MachineJobOn(hitched);
    if (!machine) return; // nothing hangs behind the tractor
    DetachFromTractor(*machine);
}

void GameManager::DetachFromTractor(JobMachine& machine) {
    GameObject* tag = machine.TagObject();
    Show(tag, true);
    Show(layout::TagOwnedOf(tag), true);
    machine.DetachMachine();
}

engine::Routine GameManager::DecreaseSpeed() {
    // Without a player or a body this is null, and BrakeToStop ends at its first check. With one,
    // the pedal stays off until both panels are hidden and FreezeGamePlay is false, even after the
    // vehicle has come to a stop.
    Ref<engine::Rigidbody> body = Player ? Player->GetComponent<engine::Rigidbody>() : nullptr;
    // Brakes while a job panel is up or play is frozen.
    return BrakeToStop(body, [this] { return Shown(GameWinPanel) || Shown(GameOverPanel) || FreezeGamePlay; });
}

// ------------------------------------------------------------------ job clock, win and failure

void GameManager::TimerForJob() {
    // Runs once a second through its own Invoke. While time is left it ticks; at 0 with
    // TimerStarts still 1 the job has failed; with TimerStarts at 0 it does nothing and schedules
    // nothing. Setting that key to 0 is therefore enough to end the clock.
    if (TimeLeft > 0 && keys::TimerStarts.Get() == 1) {
        // Exactly one tick pending, even when a new job starts while the last one's tick waits.
        CancelInvoke(&GameManager::TimerForJob);
        Invoke(&GameManager::TimerForJob, 1.f);
        // The next tick is scheduled even when play is frozen, but no second is taken: 90 s left
        // when a panel opens are still 90 s when it closes.
        if (!FreezeGamePlay) {
            TimeLeft -= 1;
            if (TimeLeftText) TimeLeftText->text = ClockText(TimeLeft);
        }
    } else if (keys::TimerStarts.Get() == 1) {
        // Ends timedJob_ and not Job, because Job follows the machine selected now and can change
        // while the clock runs.
        EndMachineJob(timedJob_, false);
        StartJob = false;
        keys::TimerStarts.Set(0);
        JobDonePer = 0;
        if (JobPerText) JobPerText->text = "0%";
        if (JobPercentSlider) JobPercentSlider->fillAmount = 0;
        LayOutJobFieldAgain();
        GameFailed();
    }
}

// Puts a machine back to rest after a job that was not won. After a time-out the button stays
// visible with its off picture; RestartTask passes true and hides it as well.
void GameManager::EndMachineJob(JobToDo job, bool hideButton) {
    if (job == JobToDo::selling) return;
    GameObject* machine = MachineOf(job);
    JobMachine* machineJob = MachineJobOn(machine);
    if (machineJob) Show(machineJob->EffectsObject(), false);
    SetButtonPicture(JobButtonOf(job), JobOffBtn);
    if (hideButton) Show(JobButtonOf(job), false);
    SetMachineOn(machine, false);
    if (machineJob) {
        machineJob->ClearJobProgress();
        machineJob->DestroyCurrentTrail();
    }
}

void GameManager::LayOutJobFieldAgain() {
    const std::string jobField = keys::CurrentJobField.Get();
    // Goes by the stored name of the job's field, wherever the vehicle stands now. If no entry has
    // that name, no field is touched.
    for (auto& field : AllFields) {
        if (!field || field->FieldName() != jobField) continue;
        if (timedJob_ == JobToDo::spraying) {
            field->FieldStatus(false);
        } else {
            field->ResetCropCount();
            field->FieldStatus(true);
        }
    }
}

// Called by both result screens: a control still pressed when the panel comes up must not stay
// pressed behind it.
void GameManager::ReleaseDrivingControls() const {
    if (!TractorControls) return;
    for (auto* controls : TractorControls->GetComponentsInChildren<engine::TouchControls>(true)) controls->ReleaseAll();
}

void GameManager::GameWin() {
    // The first result stands: with the failure panel up there is no reward and no second panel.
    // GameFailed makes the matching test for the won panel.
    if (Shown(GameOverPanel)) return;
    ReleaseDrivingControls();
    StartJob = false;
    keys::LvlCompleteAdCallDB.Set(1);
    MuteTractor();
    // A tick of TimerForJob may still be pending; finding 0 here it does nothing, so a job that is
    // won cannot fail a second later.
    keys::TimerStarts.Set(0);
    SyncPlayerLastPos();
    Show(GameWinPanel, true);
    PlaySoundOf(GameWinPanel);
    // Switching a harvesting or trolley job on stores no reward: those jobs pay their own.
    int silverCoins = keys::SCForTask.Get();
    if (Job == JobToDo::harvesting) silverCoins = Rewards.harvesting;
    else if (Job == JobToDo::selling) silverCoins = Rewards.selling;
    JobWonPanel* panel = GameWinPanel ? GameWinPanel->GetComponent<JobWonPanel>() : nullptr;
    const std::string jobField = keys::CurrentJobField.Get();
    for (auto& field : AllFields) {
        if (!field || field->FieldName() != jobField) continue;
        keys::TotalXP.Set(engine::AddSaturated(keys::TotalXP.Get(), Rewards.xpPerWonJob));
        if (panel) panel->RewardCoins(silverCoins, keys::CurrentStatus(jobField).Get());
    }
    if (JobPercentSlider) JobPercentSlider->fillAmount = 0;
    if (JobPerText) JobPerText->text = "0%";
    ShowJobBoxes(false);
    StartCoroutine(DecreaseSpeed());
}

void GameManager::GameFailed() {
    // Comes before the test, so play is frozen and silent even when the won panel is up and the
    // failure is dropped.
    MuteTractor();
    if (Shown(GameWinPanel)) return;
    ReleaseDrivingControls();
    keys::LvlFailedAdCallDB.Set(1);
    SyncPlayerLastPos();
    Show(MapRoot, true);
    Show(GameOverPanel, true);
    PlaySoundOf(GameOverPanel);
    // The member GameOverPanel hides the class of that name inside this method, so the type has to
    // be written with its namespace.
    auto* panel = GameOverPanel ? GameOverPanel->GetComponent<farm::GameOverPanel>() : nullptr;
    const std::string jobField = keys::CurrentJobField.Get();
    for (auto& field : AllFields)
        if (field && field->FieldName() == jobField && panel) panel->JobFailedIn(keys::CurrentStatus(jobField).Get());
    ShowJobBoxes(false);
    StartCoroutine(DecreaseSpeed());
}

void GameManager::RestartTask() {
    // The job is off until the machine comes through the gate again: the map is back meanwhile.
    Show(MapRoot, true);
    StartJob = false;
    // A tick still pending finds 0 and ends the clock, and the next switch-on starts a new one
    // with the full time.
    keys::TimerStarts.Set(0);
    EndMachineJob(timedJob_, true);
    JobDonePer = 0;
    if (JobPerText) JobPerText->text = "";
    if (JobPercentSlider) JobPercentSlider->fillAmount = 0;
    FreezeGamePlay = false;
    LayOutJobFieldAgain();
}

// ------------------------------------------------------------------ vehicles, positions, rescue

engine::VehicleController* GameManager::ChosenTractor() const {
    // The stored id is also the index into Vehicles, and places from HarvesterIndex on are no
    // tractors. An id that is negative, too high or beyond the list gives null, which callers have
    // to handle.
    const int id = keys::VehicleId.Get();
    if (id < 0 || id >= HarvesterIndex || id >= static_cast<int>(Vehicles.size())) return nullptr;
    return Vehicles[id].get();
}

engine::VehicleController* GameManager::Harvester() const {
    return static_cast<int>(Vehicles.size()) > HarvesterIndex ? Vehicles[HarvesterIndex].get() : nullptr;
}

void GameManager::PointCameraAt(GameObject* vehicle) const {
    if (!vehicle) return;
    if (auto* camera = gameObject()->world().FindObjectOfType<engine::VehicleCamera>()) {
        // A zoom still running for the other vehicle's machine ends here.
        camera->zoomOut = camera->zoomIn = false;
        camera->SetTarget(vehicle->transform());
    }
}

bool GameManager::OnTheFarm(engine::Vector3 p) const {
    // A negative or non-finite reach counts as 0. The reach widens the farm on each side: with the
    // centre at 0, a size of 200 and a reach of 50, x passes up to 150. Height has no size of its
    // own, so there the reach alone is the limit.
    const float reach = std::isfinite(SavedPlaceReach) ? std::max(SavedPlaceReach, 0.f) : 0.f;
    // Written so that a NaN anywhere fails every test.
    return std::fabs(p.x - FarmCenter.x) <= FarmSize.x * 0.5f + reach &&
           std::fabs(p.z - FarmCenter.z) <= FarmSize.y * 0.5f + reach && std::fabs(p.y - FarmCenter.y) <= reach;
}

void GameManager::SyncPlayerLastPos() {
    // One saving cycle at a time: a direct call saves now and restarts the cycle.
    CancelInvoke(&GameManager::SyncPlayerLastPos);
    // Scheduled before the tractor is looked up, so a run that finds no tractor does not end the
    // saving cycle.
    Invoke(&GameManager::SyncPlayerLastPos, SavePlaceSeconds);
    // The chosen tractor's place is what is stored, also while the harvester is driven.
    engine::VehicleController* tractor = ChosenTractor();
    if (!tractor) return;
    const engine::Vector3 p = tractor->transform()->position();
    const engine::Vector3 r = tractor->transform()->eulerAngles();
    keys::LastXPos.Set(p.x);
    keys::LastYPos.Set(p.y);
    keys::LastZPos.Set(p.z);
    keys::LastXRot.Set(r.x);
    keys::LastYRot.Set(r.y);
    keys::LastZRot.Set(r.z);
}

// Judges by what hangs under the tractor in the scene, not by the stored MachineAttached flag, so
// the two can differ. A JobMachine on the tractor's own object does not count; of several below it
// the first is taken.
GameObject* GameManager::HitchedMachine() const {
    engine::VehicleController* tractor = ChosenTractor();
    if (!tractor) return nullptr;
    for (JobMachine* m : tractor->GetComponentsInChildren<JobMachine>(true))
        if (m->gameObject() != tractor->gameObject()) return m->gameObject();
    return nullptr;
}

void GameManager::OfferHarvester() {
    Show(SwitchingButton, true);
    // The button shows the vehicle it leads to, not the one being driven. A stored switch to a
    // harvester that is not in the list counts as driving the tractor.
    const bool harvesterDriven = keys::SwitchToHarvi.Get() == 1 && Harvester();
    Show(SwitchTractorImage, harvesterDriven);
    Show(SwitchHarviImage, !harvesterDriven);
}

namespace {

// Parked or taken over, a vehicle starts still: a parked body moved to its saved place reads the
// move as a speed, which would fling it away the moment it is driven.
void SetKinematic(engine::VehicleController* v, bool on) {
    if (!v) return;
    if (auto* body = v->GetComponent<engine::Rigidbody>()) {
        body->isKinematic = on;
        body->velocity = engine::Vector3::zero();
        body->angularVelocity = engine::Vector3::zero();
    }
}

// The seat of the vehicle's driver figures (the parent of its first model).
void SeatDriver(engine::VehicleController* v, bool shown) {
    if (!v) return;
    auto* figure = v->GetComponent<engine::DriverFigure>();
    // Without a driver figure, or with an empty first model, the seat is the vehicle's child named
    // "Driver"; if that is absent too, nothing is switched.
    GameObject* model = figure && !figure->driverModels.empty() ? figure->driverModels.front().get() : nullptr;
    engine::Transform* seat = model ? model->transform()->parent() : v->transform()->Find("Driver");
    if (seat) seat->gameObject()->SetActive(shown);
}

void StopSounds(engine::VehicleController* v) {
    if (!v) return;
    for (auto* sound : v->GetComponentsInChildren<engine::AudioSource>()) sound->Stop();
}

// Colliders switched off and on again report what they stand in anew (a field the vehicle is in).
void Retrigger(GameObject* obj) {
    if (!obj) return;
    // Only colliders that are on are switched off and on; one that was off stays off.
    for (auto* c : obj->GetComponentsInChildren<engine::Collider>())
        if (c->enabled()) {
            c->SetEnabled(false);
            c->SetEnabled(true);
        }
}

void EnableAnimator(GameObject* obj, bool on) {
    if (auto* animator = obj ? obj->GetComponent<engine::Animator>() : nullptr) animator->SetEnabled(on);
}

} // namespace

// Places the tractor and hands control to the vehicle stored as driven. It runs at the start and
// again at every switch between the vehicles, so its steps must bear repeating in a running game.
// Without a chosen tractor it stops early, and the harvester is not taken over either.
void GameManager::AssignSyncPos() {
    engine::VehicleController* tractor = ChosenTractor();
    if (!tractor) {
        engine::Debug::LogWarning("farm: no tractor " + std::to_string(keys::VehicleId.Get()) + " in the vehicle list");
        return;
    }
    tractor->gameObject()->SetActive(true);
    // A saved place missing a number, or with one that is not a finite float, is no place either.
    const float none = std::numeric_limits<float>::quiet_NaN();
    const engine::Vector3 saved{keys::LastXPos.Get(none), keys::LastYPos.Get(none), keys::LastZPos.Get(none)};
    // LastPos is 1 once a place has been stored. A coordinate that is absent was read as NaN above
    // and fails OnTheFarm, so x and z alone do not make a place.
    const bool lost = keys::LastPos.Get() == 1.f && !OnTheFarm(saved);
    if (lost)
        engine::Debug::LogWarning("farm: the tractor's saved place (" + std::to_string(saved.x) + ", " +
                                  std::to_string(saved.y) + ", " + std::to_string(saved.z) +
                                  ") is far off the farm; it starts at its place in the scene");
    if (keys::LastPos.Get() != 1.f || lost) {
        // With nothing usable stored, the tractor's present place is saved first. The placement
        // below then reads those same values back and the tractor stays where the scene put it.
        keys::LastPos.Set(1.f);
        SyncPlayerLastPos();
    }
    tractor->transform()->SetPositionAndRotation(
        {keys::LastXPos.Get(), keys::LastYPos.Get(), keys::LastZPos.Get()},
        engine::Quaternion::Euler(keys::LastXRot.Get(), keys::LastYRot.Get(), keys::LastZRot.Get()));
    // The machine stored as attached is hung back by the tractor's attach zone when it starts, and
    // stays on its hitch while the harvester is driven.
    if (keys::MachineAttached.Get() == 1) AssignJob();

    engine::VehicleController* harvester = Harvester();
    // The harvester needs both the stored switch and an entry in the list; in every other case the
    // tractor is driven.
    if (keys::SwitchToHarvi.Get() == 1 && harvester) DriveHarvester(*tractor, *harvester);
    else DriveTractor(*tractor, harvester);
}

// The counterpart of DriveTractor: each hands control to one vehicle and parks the other, so a
// step added to one usually needs its reverse in the other.
void GameManager::DriveHarvester(engine::VehicleController& tractor, engine::VehicleController& harvester) {
    Show(SwitchTractorImage, true);
    Show(SwitchHarviImage, false);
    StopSounds(&tractor);
    selectedVehicleID = HarvesterIndex;
    // Has to be set before EnableVehicleSounds, which plays the sounds found under Player.
    Player = harvester.gameObject();
    SeatDriver(&harvester, true);
    SeatDriver(&tractor, false);
    JobMachine* harvesterJob = MachineJobOn(harvester.gameObject());
    if (harvesterJob) Show(layout::TagOwnedOf(harvesterJob->TagObject()), false);
    EnableVehicleSounds();

    // Written first because AssignJob takes Job from this key. The job of a machine behind the
    // tractor is overwritten here; DriveTractor gets it back from MachineName.
    keys::JobToDo.Set(std::string(JobName(JobToDo::harvesting)));
    AssignJob();
    if (harvesterJob) harvesterJob->SetSelected(true);
    Show(DetachButton, false);
    // The machine stays on its hitch and loses only its selection, so that it and the harvester
    // are not both selected.
    if (JobMachine* behind = MachineJobOn(HitchedMachine())) behind->SetSelected(false);
    for (JobToDo job : {JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::selling})
        Show(JobButtonOf(job), false);

    tractor.SetEnabled(false);
    SetKinematic(&tractor, true);
    harvester.SetEnabled(true);
    SetKinematic(&harvester, false);
    PointCameraAt(harvester.gameObject());
    EnableAnimator(harvester.gameObject(), true);
    Retrigger(harvester.gameObject()); // switched to inside a field: the field sees it arrive
}

// The harvester may be null here. The helpers called with it before the check return on null.
void GameManager::DriveTractor(engine::VehicleController& tractor, engine::VehicleController* harvester) {
    Show(SwitchTractorImage, false);
    Show(SwitchHarviImage, true);
    StopSounds(harvester);
    // Below HarvesterIndex, since ChosenTractor accepted this id; ResetThisVehicle tells the two
    // kinds of vehicle apart by that.
    selectedVehicleID = keys::VehicleId.Get();
    Player = tractor.gameObject();
    SeatDriver(harvester, false);
    SeatDriver(&tractor, true);
    if (JobMachine* harvesterJob = harvester ? MachineJobOn(harvester->gameObject()) : nullptr) {
        harvesterJob->SetSelected(false);
        Show(layout::TagOwnedOf(harvesterJob->TagObject()), true); // parked, it reads "Owned" again
    }
    Show(harvestingButton, false);
    EnableVehicleSounds();

    if (harvester) {
        harvester->SetEnabled(false);
        SetKinematic(harvester, true);
    }
    tractor.SetEnabled(true);
    SetKinematic(&tractor, false);
    PointCameraAt(tractor.gameObject());

    GameObject* behind = HitchedMachine();
    // Both are needed: the flag can be stored while nothing hangs behind the tractor yet, as at
    // the farm's start before its attach zone has hung the machine back.
    if (keys::MachineAttached.Get() == 1 && behind) {
        const auto job = JobFromName(keys::MachineName.Get());
        // Brings back the hitched machine's job after driving the harvester. A name that matches
        // no job leaves the key as it is.
        if (job) keys::JobToDo.Set(std::string(JobName(*job)));
        AssignJob();
        // Not null: HitchedMachine returns only objects it found through their JobMachine.
        JobMachine* machine = MachineJobOn(behind);
        machine->SetSelected(true);
        Show(DetachButton, true);
        if (auto* camera = gameObject()->world().FindObjectOfType<engine::VehicleCamera>()) {
            camera->distance = machine->CameraDistance();
            camera->height = machine->CameraHeight();
        }
        Retrigger(behind); // back inside a field: the field sees it arrive
    }
}

void GameManager::SwitchBetweenTractorAndHarvi() {
    engine::VehicleController* tractor = ChosenTractor();
    engine::VehicleController* harvester = Harvester();
    if (!tractor || !harvester || keys::MachineBought(JobName(JobToDo::harvesting)).Get() != 1) return;
    // AssignSyncPos puts the tractor at its stored place, so the present place is saved first;
    // otherwise the tractor would jump back to where the last periodic save found it.
    SyncPlayerLastPos();
    // Player is still the vehicle being left, so its sounds are the ones stopped. The freeze set
    // here is lifted by EnableVehicleSounds once the other vehicle takes over.
    MuteTractor();
    const bool toTractor = keys::SwitchToHarvi.Get() == 1;
    engine::VehicleController& from = toTractor ? *harvester : *tractor;
    engine::VehicleController& to = toTractor ? *tractor : *harvester;
    to.direction = from.direction;
    to.neutralGear = from.neutralGear;
    // Flipped before AssignSyncPos, which reads this key to decide who drives.
    keys::SwitchToHarvi.Set(toTractor ? 0 : 1);
    AssignSyncPos();
}

void GameManager::ShowRescuePanel(GameObject* Panel) {
    FreezeGamePlay = true;
    Show(Panel, true);
    StartCoroutine(DecreaseSpeed());
}

// Stores only what was asked for and that an advert is wanted. The rescue itself happens when
// RewardedAdvertWatched is called with the code; the other requests below work the same way.
void GameManager::RescueCurrent() {
    keys::Rescue.Set(static_cast<int>(RescueCode::RescueCurrent));
    keys::RewardAdCallDB.Set(1);
}

void GameManager::RescueAll() {
    keys::Rescue.Set(static_cast<int>(RescueCode::RescueAll));
    keys::RewardAdCallDB.Set(1);
}

void GameManager::DoubleReward() {
    keys::Rescue.Set(static_cast<int>(RescueCode::DoubleReward));
    keys::RewardAdCallDB.Set(1);
}

void GameManager::FreeCoins(GameObject* CoinBtn) {
    // Kept so that GiveFreeCoins can hide the button after the reward is paid.
    FreeCoinsButton = CoinBtn;
    keys::Rescue.Set(static_cast<int>(RescueCode::FarmFreeCoins));
    keys::RewardAdCallDB.Set(1);
}

void GameManager::ResetThisVehicle() {
    // The harvester goes back to the place its SavePosition holds; a tractor is put at the fixed
    // rescue position instead.
    if (selectedVehicleID == HarvesterIndex) {
        engine::VehicleController* harvester = Harvester();
        if (!harvester) return;
        // Home by its place alone: its own box is the chassis and must stay solid.
        if (auto* place = harvester->GetComponent<SavePosition>()) {
            place->SetEnabled(true);
            place->ResetPos();
        }
        if (JobMachine* job = MachineJobOn(harvester->gameObject())) {
            Show(layout::TagOwnedOf(job->TagObject()), true);
            job->DestroyCurrentTrail();
        }
        return;
    }
    if (!Player) return;
    auto* body = Player->GetComponent<engine::Rigidbody>();
    if (body) body->velocity = body->angularVelocity = engine::Vector3::zero();
    Player->transform()->SetPositionAndRotation(RescuePosition, engine::Quaternion::Euler(RescueEulerAngles));
    // Stilled again after the move, since a moved body can read the move itself as speed and would
    // be flung away.
    if (body) body->velocity = body->angularVelocity = engine::Vector3::zero();
    if (auto* controller = Player->GetComponent<engine::VehicleController>()) controller->maxSpeed = RescueTopSpeed;
    CanStartJob = false;
}

// Moves a machine home without detaching it, so ResetMachines frees the hitch first. Only the
// seeder is sent with showLoad, which shows the load on its tag again.
void GameManager::SendHome(GameObject* machine, bool showLoad) {
    if (!machine) return;
    EnableAnimator(machine, false);
    if (auto* place = machine->GetComponent<SavePosition>()) {
        place->SetEnabled(true);
        place->ResetPos();
    }
    if (JobMachine* job = MachineJobOn(machine)) {
        Show(layout::TagOwnedOf(job->TagObject()), true);
        if (showLoad) Show(layout::TagLoadOf(job->TagObject()), true);
        job->DestroyCurrentTrail();
    }
}

void GameManager::ResetMachines() {
    ResetThisVehicle();
    // A machine on the hitch leaves it through the detach, which frees the joint, the working width,
    // gravity, the selection and the job button. The trolley stays hitched, and the stored flags
    // keep saying so.
    GameObject* behind = HitchedMachine();
    if (behind && behind == trolly.get()) {
        keys::MachineAttached.Set(1);
        keys::MachineName.Set(std::string(JobName(JobToDo::selling)));
    } else {
        // With nothing on the hitch there is no machine to detach, but the stored flag and the
        // button below are still cleared.
        if (JobMachine* machine = MachineJobOn(behind)) DetachFromTractor(*machine);
        keys::MachineAttached.Set(0);
        Show(DetachButton, false);
    }
    SendHome(seeder.get(), true);
    SendHome(plow.get(), false);
    SendHome(sprayer.get(), false);
    if (selectedVehicleID != HarvesterIndex) SendHome(harvestor.get(), false); // driven: already home
}

void GameManager::GiveFreeCoins() {
    Show(FreeCoinsButton, false);
    // Only one of the two ways pays. Without a PayCash function the amount is added to the balance
    // and to the lifetime total, since it counts as earned as well as owned.
    if (PayCash) {
        PayCash(Rewards.freeCoinsCash);
    } else {
        const IntKey cash = ShopKeys::TotalCash();
        const IntKey lifetime = keys::Lifetime(ShopKeys::TotalCashKey);
        cash.Set(engine::AddSaturated(cash.Get(), Rewards.freeCoinsCash));
        lifetime.Set(engine::AddSaturated(lifetime.Get(), Rewards.freeCoinsCash));
    }
    // Comes after the payment, so that each wallet on screen shows the new sum.
    for (WalletView* screen : gameObject()->world().FindObjectsOfType<WalletView>()) screen->UpdateCashCoins();
}

bool GameManager::RewardedAdvertWatched(int rescueCode) {
    // A true result means that the reward was given here. DoubleReward has no case, so it returns
    // false like an unknown number and is left to the caller.
    switch (static_cast<RescueCode>(rescueCode)) {
    case RescueCode::RescueCurrent: ResetThisVehicle(); return true;
    case RescueCode::RescueAll: ResetMachines(); return true;
    case RescueCode::FarmFreeCoins: GiveFreeCoins(); return true;
    default: return false;
    }
}

} // namespace farm
