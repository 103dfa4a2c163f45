/*
 * Runs one farm job on a machine, from entering a field to the finished result. Trigger contacts
 * drive it: an entrance checks the field's stored status against the machine and may open the job,
 * then touched field parts or crops raise a count until its percentage passes a limit and
 * completion stores the next status. Counting needs two shared flags at once, StartJob for a job
 * switched on and CanStartJob for a machine let into a field. Each frame also moves the track,
 * watches the parked machine and a tractor left behind, and settles the camera.
 */
#include "farm/machinery/MachineJob.h"
#include "farm/gameplay/Braking.h"

#include <cmath>

#include "farm/fields/FieldGround.h"
#include "farm/fields/FieldMessages.h"
#include "farm/fields/InitializeCrops.h"
#include "farm/fields/MapScreen.h"
#include "farm/fields/RealTimer.h"
#include "farm/gameplay/JobClock.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/SavePosition.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/gameplay/Tags.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleCameraSettings.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using Status = fieldCurrentStatus;

namespace {

// Null in gives null out, so a label lookup that found nothing can be passed straight in.
engine::Text* TextOf(const GameObject* label) { return label ? label->GetComponent<engine::Text>() : nullptr; }

// Spraying and harvesting are measured in crops by CountCrop; the other jobs are measured in field
// parts by CountFieldPart.
bool CountsParts(JobToDo job) { return job != JobToDo::spraying && job != JobToDo::harvesting; }

// The map closes itself when a machine reaches a field.
void CloseMap(engine::World& world) {
    // Toggling would open a closed map, hence the check that it is open.
    if (auto* map = world.FindObjectOfType<MapScreen>(); map && map->MapIsOpen()) map->ToggleMap();
}

} // namespace

float MachineJob::Now() const { return static_cast<float>(gameObject()->world().time.time); }

// ------------------------------------------------------------------ parts of the machine

engine::BoxCollider* MachineJob::RootCollider() const { return GetComponent<engine::BoxCollider>(); }

std::vector<engine::BoxCollider*> MachineJob::BodyColliders() const {
    GameObject* body = layout::MachineBodyOf(gameObject());
    return body ? body->GetComponents<engine::BoxCollider>() : std::vector<engine::BoxCollider*>{};
}

engine::Animator* MachineJob::MachineAnimator() const { return GetComponent<engine::Animator>(); }

engine::Rigidbody* MachineJob::Body() const { return GetComponent<engine::Rigidbody>(); }

engine::FixedJoint* MachineJob::Hitch() const { return GetComponent<engine::FixedJoint>(); }

// With three places in the list, tractor 1 gets place 1, while tractor 5 and a negative id both
// get place 2. On false, `local` keeps the caller's value.
bool MachineJob::HitchPositionFor(int vehicleId, Vector3& local) const {
    if (AttachedPos.empty()) return false;
    // A list made for fewer tractors hitches the others at its last place rather than past its end.
    const size_t i = vehicleId >= 0 && static_cast<size_t>(vehicleId) < AttachedPos.size()
                         ? static_cast<size_t>(vehicleId)
                         : AttachedPos.size() - 1;
    local = AttachedPos[i];
    return true;
}

// Stretches the first body box to the working width and keeps the old width in bodyWidth_ for
// Narrow. A positive bodyWidth_ means already widened: a second pass would store the working width
// as the original. A box 2.5 wide with WorkWidth 6 becomes 6, and 2.5 is remembered.
void MachineJob::Widen() {
    const auto boxes = BodyColliders();
    if (boxes.empty() || WorkWidth <= 0 || bodyWidth_ > 0) return;
    engine::Vector3 size = boxes.front()->size;
    bodyWidth_ = size.x;
    size.x = WorkWidth;
    boxes.front()->size = size;
}

void MachineJob::Narrow() {
    const auto boxes = BodyColliders();
    if (!boxes.empty() && bodyWidth_ > 0) {
        engine::Vector3 size = boxes.front()->size;
        size.x = bodyWidth_;
        boxes.front()->size = size;
    }
    // Zero marks the box as not widened, which lets the next Widen record the width afresh.
    bodyWidth_ = 0;
}

GameObject* MachineJob::CurrentTrailObject() const { return CurrentTrail ? CurrentTrail->gameObject() : nullptr; }

void MachineJob::SetOn(bool on) const {
    if (auto* animator = MachineAnimator()) animator->SetBool("On", on);
}

// ------------------------------------------------------------------ creation

void MachineJob::Awake() {
    // The ownership key decides: a machine unlocked in the scene first writes 1 to it, and
    // Unlocked is then set from what the key holds.
    const IntKey bought = keys::MachineBought(JobName(Job));
    if (Unlocked) bought.Set(1);
    const bool seeder = Job == JobToDo::seeding;
    // The label follows the ownership key, whatever the scene put in it.
    if (auto* owned = TextOf(layout::TagOwnedOf(Tag.get()))) owned->text = bought.Get() == 1 ? "Owned" : "";
    if (bought.Get() == 1) {
        Unlocked = true;
        if (keys::MachineAttached.Get() == 0) {
            if (seeder) FillCrop();
        } else if (seeder) {
            FillCrop();
        } else {
            // The attached key does not say which machine is hitched, so while it is not 0 every
            // owned machine except a seeder hides its tag here.
            Show(Tag.get(), false);
        }
    } else {
        Unlocked = false;
        if (seeder) FillCrop();
    }
    // -1 stands for no job begun, as opposed to 0 parts done; EnteredEntrance relies on the
    // difference.
    HowMuchfieldPartsDone = -1;
    if (!GM) GM = gameObject()->world().FindObjectOfType<GameManager>();
    if (!vehicleCam) vehicleCam = gameObject()->world().FindObjectOfType<engine::VehicleCamera>();
    FindPlayer();
}

void MachineJob::FindPlayer() {
    // A stored tractor number the vehicle list does not have leaves the machine without one.
    if (!GM) return;
    const int id = keys::VehicleId.Get();
    if (id < 0 || id >= static_cast<int>(GM->Vehicles.size()) || !GM->Vehicles[static_cast<size_t>(id)]) return;
    Player = GM->Vehicles[static_cast<size_t>(id)]->transform();
}

// Takes the seeder's load from its key and shows it on the tag. An empty key means no crop; a name
// CropFromName does not know leaves Crop as it was.
void MachineJob::FillCrop() {
    const std::string load = keys::CropInSeeder.Get();
    engine::Text* label = TextOf(layout::TagLoadOf(Tag.get()));
    if (label) label->text = "Filled With " + load;
    if (load.empty()) {
        if (label) label->text = "Empty";
        Crop = CropToGrow::none;
    } else if (auto crop = CropFromName(load)) {
        Crop = *crop;
    }
    // Crop values start at 1 for the first load model, so value 2 shows LoadShown[1] and hides the
    // rest; `none` hides them all.
    for (size_t i = 0; i < LoadShown.size(); ++i)
        Show(LoadShown[i].get(), Crop != CropToGrow::none && static_cast<size_t>(Crop) == i + 1);
}

// ------------------------------------------------------------------ small reactions

void MachineJob::ActiveEffect() {
    // This is called after a delay, and the job may have been switched off in the meantime, so
    // StartJob is checked at this moment.
    if (GameManager::StartJob) Show(Effects.get(), true);
}

void MachineJob::MuteTractor() {
    if (!Player) return;
    for (auto* sound : Player->gameObject()->GetComponentsInChildren<engine::AudioSource>()) sound->Stop();
}

// The flag goes up before the braking starts, because DecreaseSpeed hands it to BrakeToStop as its
// condition.
void MachineJob::FreezeTime() {
    GameManager::FreezeGamePlay = true;
    StartCoroutine(DecreaseSpeed());
}

// The condition is a function, so the braking sees the flag's current value each time it asks, not
// the value at the start.
engine::Routine MachineJob::DecreaseSpeed() {
    Ref<engine::Rigidbody> body = Player ? Player->gameObject()->GetComponent<engine::Rigidbody>() : nullptr;
    return BrakeToStop(body, [] { return GameManager::FreezeGamePlay; }, Rules.braking);
}

void MachineJob::ShowPopUp(const std::string& title, const std::string& mesg) const {
    GameObject* popUp = GM ? GM->FieldPopUpStatus.get() : nullptr;
    if (!popUp) return;
    popUp->SetActive(true);
    if (auto* label = GM->PopUpLabel("title")) label->text = title;
    if (auto* label = GM->PopUpLabel("mesg")) label->text = mesg;
    if (keys::SoundEffectsOn())
        if (auto* sound = popUp->GetComponent<engine::AudioSource>()) sound->Play();
}

// Looks for the towing tractor above the machine and then for a controller on the machine itself,
// as a self-driving one has. Player moves to the vehicle whose cap changes; a vehicle already at
// the cap is left alone, so finding the same controller twice does no harm.
void MachineJob::CapTopSpeed(float cap) {
    auto cap1 = [&](engine::VehicleController* v) {
        if (!v || v->maxSpeed == cap) return;
        Player = v->transform();
        v->maxSpeed = cap;
    };
    cap1(GetComponentInParent<engine::VehicleController>());
    cap1(GetComponent<engine::VehicleController>());
}

// ------------------------------------------------------------------ a field entrance

void MachineJob::OnTriggerEnter(engine::Collider* other) {
    GameObject* body = ObjectOf(other);
    if (!body) return;
    if (body->CompareTag(tags::FieldEntrance)) {
        // Kept for WatchLeftTractor, which needs the field's area after detaching. It is stored
        // before EnteredEntrance, whose early returns would otherwise skip it.
        entranceIn_ = other;
        EnteredEntrance(body);
    }
    else if (body->CompareTag(tags::FieldPart)) CountFieldPart(body);
    else if (body->CompareTag(tags::Crop)) CountCrop(body);
}

// A crop already touching the machine when the job is switched on was refused by CountCrop on
// entry; staying in contact gives it another chance. Field parts are counted on entry alone.
void MachineJob::OnTriggerStay(engine::Collider* other) {
    GameObject* body = ObjectOf(other);
    if (body && body->CompareTag(tags::Crop)) CountCrop(body);
}

void MachineJob::OnTriggerExit(engine::Collider* other) {
    GameObject* body = ObjectOf(other);
    if (body && body->CompareTag(tags::FieldEntrance)) {
        entranceIn_ = nullptr;
        LeftEntrance(body);
    }
}

void MachineJob::EnteredEntrance(GameObject* entrance) {
    CloseMap(gameObject()->world());
    if (!GM) return;
    // A visible detach button stands for a hitched machine. Harvesting needs no hitch, but either
    // way this machine must be the selected one.
    const bool attached = Shown(GM->DetachButton.get());
    if (!(attached || Job == JobToDo::harvesting) || !ThisMachineIsSelected) return;
    if (Shown(GM->GameOverPanel.get()) || Shown(GM->GameWinPanel.get())) return;

    // The cap comes before the field's status is looked at, so a refused machine is slowed too.
    // After a warning it is not applied again until LeftEntrance clears the flag.
    if (!DisplayOneWarning) CapTopSpeed(Rules.WorkingTopSpeed(Job));

    auto* field = entrance->GetComponent<InitializeCrops>();
    if (!field) return;
    const std::string stored = keys::CurrentStatus(field->fieldName).Get();
    // A field without a timer counts as having no minutes left.
    const int minutesLeft = field->TimerReference ? field->TimerReference->TimeRemaining() : 0;
    const MachineArrival arrival =
        MachineArrivalText(stored, Job, Crop, field->cropType, keys::CropIsfullyGrownForSpraying(field->fieldName).Get(),
                           keys::HarvestorIsFull.Get(), minutesLeft);

    if (arrival.outcome == ArrivalOutcome::Warning) {
        // One warning per visit: the flag stays up until the machine leaves the entrance.
        if (DisplayOneWarning) return;
        // The tractor keeps its sound in one case, a sprayed field entered by a machine that is
        // not a harvester. It is braked in every warning case.
        const bool mutes = !(stored == StatusName(Status::sprayed) && Job != JobToDo::harvesting);
        if (mutes) Invoke(&MachineJob::MuteTractor, 0.f);
        DisplayOneWarning = true;
        Invoke(&MachineJob::FreezeTime, 0.f);
        // A seeder refused on soiled ground still gets the field's parts shown; other refused
        // machines do not.
        const bool wrongSeed = Job == JobToDo::seeding && stored == StatusName(Status::soiled);
        if (wrongSeed) Show(field->FieldParts.get(), true);
        ShowPopUp(arrival.text.title, arrival.text.mesg);
        return;
    }
    // An outcome that is neither a warning nor a start ends here, with no pop-up and the count
    // untouched.
    if (arrival.outcome != ArrivalOutcome::StartJob) return;

    Show(field->FieldParts.get(), true);
    // A clock at 0 means the job begins now. With the clock already running, a return to the field
    // skips the pop-up, the braking and the new start.
    if (keys::TimerStarts.Get() == 0) {
        // No map while the clock runs.
        Show(GM->MapRoot.get(), false);
        if (Job == JobToDo::plowing || Job == JobToDo::seeding) StartTrackAtJobStart();
        if (Job == JobToDo::harvesting) {
            // While this is set, DetachMachine leaves StartJob alone; ClearJobProgress takes it
            // back.
            DoingHarvesting = true;
            SetOn(false);
        }
        Invoke(&MachineJob::MuteTractor, 0.f);
        ShowPopUp(arrival.text.title, arrival.text.mesg);
        Invoke(&MachineJob::FreezeTime, 0.f);
        StartJobClock(*GM, field->fieldName);
    }

    const bool jobField = keys::CurrentJobField.Get() == field->fieldName;
    // The first entry moves the count from -1 to 0. Later entries keep it, so a machine that left
    // after 12 parts goes on with the 13th. The job button appears in the job's own field only.
    if (HowMuchfieldPartsDone == -1) {
        GameManager::CanStartJob = true;
        if (jobField) GM->EnableButton(Job);
        GM->ShowJobBoxes(true);
        HowMuchfieldPartsDone = 0;
    } else if (jobField) {
        // Back in the job's field: the work goes on from the parts already done.
        if (GameManager::StartJob && keys::TimerStarts.Get() == 1) {
            // The effects follow after the job's delay, and ActiveEffect drops them if the job has
            // been switched off by then.
            Invoke(&MachineJob::ActiveEffect, Rules.EffectsDelay(Job));
            SetOn(true);
        }
        GameManager::CanStartJob = true;
        GM->EnableButton(Job);
        GM->ShowJobBoxes(true);
    }
    // Counting is allowed from here: the machine marks the ground it works.
    if (GameManager::CanStartJob && Brush) StartTexturing();
}

// Undoes what entering set up but keeps HowMuchfieldPartsDone and StartJob, so that coming back
// can resume the job.
void MachineJob::LeftEntrance(GameObject* entrance) {
    SetOn(false);
    if (auto* field = entrance->GetComponent<InitializeCrops>()) Show(field->FieldParts.get(), false);
    const float road = Rules.roadTopSpeed;
    // Gives the road speed back to a towing tractor or a self-driving machine, the same two
    // lookups CapTopSpeed uses.
    auto uncap = [road](engine::VehicleController* v) {
        if (v && v->maxSpeed != road) v->maxSpeed = road;
    };
    uncap(GetComponentInParent<engine::VehicleController>());
    uncap(GetComponent<engine::VehicleController>());
    DisplayOneWarning = false;
    if (GM) GM->DisableButton(Job);
    // Stops the counting, and also ends the painting chain, since StartTexturing returns before
    // planning its next step.
    GameManager::CanStartJob = false;
    Show(Effects.get(), false);
}

// ------------------------------------------------------------------ counting

void MachineJob::ShowProgress(double percent) const {
    // The text is rounded while JobDonePer and the slider keep the fraction: 7 of 9 parts shows
    // "78%" with the slider at about 0.778. The counting methods compare JobDonePer with the
    // limit, so this has to run before that test.
    if (!GM) return;
    GM->JobDonePer = percent;
    if (GM->JobPerText) GM->JobPerText->text = std::to_string(static_cast<long long>(std::llround(percent))) + "%";
    if (GM->JobPercentSlider) GM->JobPercentSlider->fillAmount = static_cast<float>(percent / 100.0);
}

void MachineJob::CountFieldPart(GameObject* part) {
    if (!CountsParts(Job) || !GameManager::StartJob || !GameManager::CanStartJob || !GM) return;
    auto* field = part->GetComponentInParent<InitializeCrops>();
    // Parts of a neighbouring field do not count towards the job.
    if (!field || keys::CurrentJobField.Get() != field->fieldName) return;
    // A job switched on again by its button after its time ran out counts from its first part.
    if (HowMuchfieldPartsDone < 0) HowMuchfieldPartsDone = 0;

    const std::string stored = keys::CurrentStatus(field->fieldName).Get();
    if (stored != StatusName(Status::sprayed)) {
        // Each part counts once per job: its collider stays off until the field is laid out again.
        if (auto* box = part->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
        engine::World& world = gameObject()->world();
        // Only soiled ground, the stage being seeded, gets a crop. With seededCropOneIn at 5 a
        // crop grows when the draw is 1; with 1 the draw is compared with 0, the start of the
        // range. At 0 or below nothing is drawn or planted.
        if (stored == StatusName(Status::soiled) && Rules.seededCropOneIn > 0 &&
            world.services.random.Range(0, Rules.seededCropOneIn) == (Rules.seededCropOneIn > 1 ? 1 : 0) &&
            field->Crops) {
            // The crop goes under the object two levels above the part, or under the field itself
            // if there is none.
            Transform* holder = part->transform()->parent();
            Transform* root = holder && holder->parent() ? holder->parent() : field->transform();
            GameObject* crop = world.Instantiate(field->Crops.get(), root->position(), root->rotation(), root);
            if (crop) {
                // With its box off, the new crop cannot be reported as touched while the seeding
                // is still going on.
                if (auto* box = crop->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
                // These x and z are relative to the part's holder but are used under `root`, so
                // the crop stands over its part as long as the holder has no offset, turn or scale
                // of its own.
                const Vector3 p = part->transform()->localPosition;
                crop->transform()->localPosition = {p.x, Rules.seededCropHeight, p.z};
                crop->SetActive(true);
            }
        }
    }
    HowMuchfieldPartsDone += 1;
    const int total = field->totalfieldParts;
    // The cast keeps the fraction, as whole-number division would give 0 until the last part. 19
    // of 20 parts makes 95; a field with no parts counts as complete at once.
    ShowProgress(total > 0 ? static_cast<double>(HowMuchfieldPartsDone) / total * 100.0 : 100.0);
    // The limit must be exceeded, not just reached: if it were 95, 19 of 20 parts would not finish
    // the job and the 20th would.
    if (GM->JobDonePer > Rules.completeAbovePercent) CompleteAfterParts(*field);
}

// Both the entry and the stay reports arrive here, so one crop may be offered many times. Its box
// collider serves as the mark: on means not counted yet, off means done.
void MachineJob::CountCrop(GameObject* crop) {
    if (Job != JobToDo::spraying && Job != JobToDo::harvesting) return;
    if (!GameManager::StartJob || !GameManager::CanStartJob || !GM) return;
    auto* field = crop->GetComponentInParent<InitializeCrops>();
    if (!field || keys::CurrentJobField.Get() != field->fieldName) return;
    // Counted already this step (its collider goes off when counted; the step's other reports of it remain).
    if (auto* box = crop->GetComponent<engine::BoxCollider>(); box && !box->enabled()) return;
    if (HowMuchfieldPartsDone < 0) HowMuchfieldPartsDone = 0;

    if (Job == JobToDo::harvesting) {
        engine::Destroy(crop);
        // Gone at the end of the frame; it must not count twice before that.
        if (auto* box = crop->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    } else {
        if (auto* box = crop->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
        // A sprayed crop stays in the field and changes its material, whereas a harvested one is
        // removed.
        for (auto* renderer : crop->GetComponentsInChildren<engine::MeshRenderer>(true))
            renderer->SetMaterial(field->SprayedCropsMat);
    }
    HowMuchfieldPartsDone += 1;
    const int total = field->totalCropsInitialized;
    // A field with no crops counted is done with the first one touched.
    ShowProgress(total > 0 ? static_cast<double>(HowMuchfieldPartsDone) / total * 100.0 : 100.0);
    if (GM->JobDonePer > Rules.completeAbovePercent && HowMuchfieldPartsDone != -1) {
        // A harvested crop exists until the frame ends, so its parent can still be read. If the
        // direct parent has no field component, the field found above it is used.
        Transform* parent = crop->transform()->parent();
        auto* owner = parent ? parent->gameObject()->GetComponent<InitializeCrops>() : nullptr;
        CompleteAfterCrops(owner ? *owner : *field);
    }
}

// ------------------------------------------------------------------ completion

void MachineJob::CompleteAfterParts(InitializeCrops& field) {
    // The stored status, not the machine's job, picks the next status and the button to hide:
    // soiled becomes seeded, hides the seeding button and starts the timer. With an unknown
    // status, canstartharvesting or barren, the status stays as it is, yet the job is still closed
    // below.
    const TextKey status = keys::CurrentStatus(field.fieldName);
    const auto before = StatusFromName(status.Get());
    GameObject* button = nullptr;
    std::optional<Status> after;
    bool startTimer = false;
    if (before) switch (*before) {
        case Status::fresh: button = GM->plowingButton.get(); after = Status::soiled; break;
        case Status::soiled:
            button = GM->seedingButton.get();
            after = Status::seeded;
            startTimer = true;
            break;
        case Status::seeded:
        case Status::canstartspraying: button = GM->sprayingButton.get(); after = Status::sprayed; break;
        case Status::sprayed: button = GM->harvestingButton.get(); after = Status::harvested; break;
        case Status::harvested: button = GM->trolleyButton.get(); after = Status::barren; break;
        case Status::canstartharvesting:
        case Status::barren: break;
        }
    DestroyCurrentTrail();
    SetOn(false);
    if (after) status.Set(std::string(StatusName(*after)));
    Show(button, false);
    if (startTimer) field.StartRealTimer();
    // Back to -1 with both flags down, so the next entry begins a new count and late contacts from
    // this job are ignored.
    HowMuchfieldPartsDone = -1;
    GameManager::StartJob = false;
    GameManager::CanStartJob = false;
    GM->AssignJob();
    // The field is passed false just after seeding and true in the other cases, including when the
    // status did not change.
    field.FieldStatus(!(after && *after == Status::seeded));
    Complete();
}

// Here the machine's job decides the result. Harvesting marks the harvester as full, which the
// next arrival at a field takes into account; spraying starts the field's timer instead.
void MachineJob::CompleteAfterCrops(InitializeCrops& field) {
    DestroyCurrentTrail();
    SetOn(false);
    const TextKey status = keys::CurrentStatus(field.fieldName);
    if (Job == JobToDo::harvesting) {
        keys::HarvestorIsFull.Set(true);
        status.Set(std::string(StatusName(Status::harvested)));
        Show(GM->harvestingButton.get(), false);
    } else {
        status.Set(std::string(StatusName(Status::sprayed)));
        Show(GM->sprayingButton.get(), false);
        field.StartRealTimer();
    }
    HowMuchfieldPartsDone = -1;
    GameManager::StartJob = false;
    GameManager::CanStartJob = false;
    GM->AssignJob();
    field.FieldStatus(true);
    Complete();
}

// Brings back the map hidden at the job's start. GM is used unchecked because the counting methods
// that lead here have already returned without it.
void MachineJob::Complete() {
    Show(GM->MapRoot.get(), true);
    Invoke(&MachineJob::MuteTractor, 0.f);
    GM->GameWin();
    Show(Effects.get(), false);
}

// Forgets the count without touching the field's status or the shared job flags, so the next entry
// starts from 0.
void MachineJob::ClearJobProgress() {
    HowMuchfieldPartsDone = -1;
    if (Job == JobToDo::harvesting) DoingHarvesting = false;
}

// ------------------------------------------------------------------ tracks

void MachineJob::StartTrackAtJobStart() {
    // One track at a time: a second call keeps the existing one.
    if (CurrentTrail || !Trail) return;
    const Transform* t = Trail->transform();
    // The copy gets no parent, so it does not ride along with the machine; MoveTrack places it
    // every frame.
    GameObject* copy = gameObject()->world().Instantiate(Trail->gameObject(), t->position(), t->rotation(), nullptr);
    if (!copy) return;
    copy->SetActive(true);
    CurrentTrail = copy->GetComponent<engine::TrailRenderer>();
}

void MachineJob::InstantiatingNewTrail(float zpos) {
    if (CurrentTrail || !Trail) return;
    GameObject* copy = gameObject()->world().Instantiate(Trail->gameObject(), transform()->position(),
                                                         transform()->rotation(), transform());
    if (!copy) return;
    // This copy hangs under the machine, so its place is set relative to it: centred, at the
    // lowered height, `zpos` along its length.
    copy->transform()->localPosition = {0, OnPos, zpos};
    copy->transform()->localRotation = engine::Quaternion::identity();
    copy->SetActive(true);
    CurrentTrail = copy->GetComponent<engine::TrailRenderer>();
}

void MachineJob::DestroyCurrentTrail() {
    if (CurrentTrail) engine::Destroy(CurrentTrail->gameObject());
    // Destruction waits for the end of the frame; clearing the reference now lets a new track
    // begin before then.
    CurrentTrail = nullptr;
}

void MachineJob::MoveTrack() {
    if (!CurrentTrail) return;
    Transform* track = CurrentTrail->transform();
    const Transform* from = ReferenceTransform ? ReferenceTransform.get() : transform();
    const Vector3 origin = from->position();
    const float dt = gameObject()->world().time.deltaTime;
    engine::RaycastHit hit;
    // The ray follows the machine's own down direction, so it still meets the ground on a slope.
    // It reaches 10 units and passes through trigger colliders.
    const bool ground = engine::Physics::Raycast(origin, transform()->TransformDirection(Vector3::down()), hit, 10.f,
                                                 mask, engine::QueryTriggerInteraction::Ignore);
    if (ground && GameManager::StartJob && GameManager::CanStartJob) {
        // The height climbs at OnOffTime per second until it reaches OnPos, and from then on the
        // track sits on the ground itself. With a gap of 0.2, a rate of 0.5 and frames of 0.1 s,
        // each frame adds 0.05, about four frames in all.
        if (CurrPos < OnPos) {
            CurrPos += OnOffTime * dt;
            track->SetPosition({hit.point.x, CurrPos, hit.point.z});
        } else {
            track->SetPosition(hit.point);
        }
    } else if (OffPos < CurrPos) {
        // Off work the track sinks at the same rate and follows the machine instead of the ground
        // hit, then rests at OffPos.
        CurrPos -= OnOffTime * dt;
        track->SetPosition({origin.x, CurrPos, origin.z});
    } else {
        track->SetPosition({origin.x, OffPos, origin.z});
    }
}

// ------------------------------------------------------------------ ground painting

void MachineJob::StartTexturing() {
    // Returning before the next step is planned is what ends the chain; a new entry into a field
    // starts it again.
    if (!GameManager::CanStartJob) return;
    // One chain whoever starts it: a second start replaces the planned step instead of adding one.
    CancelInvoke(&MachineJob::StartTexturing);
    // Planned ahead of the checks below, so a step that finds nothing to paint does not break the
    // chain. A PaintEvery of 0 or less becomes 0.1 s.
    Invoke(&MachineJob::StartTexturing, PaintEvery > 0 ? PaintEvery : 0.1f);
    // Marks only while the job is switched on: a machine standing at work paints nothing ahead of it.
    if (!GameManager::StartJob || !Brush) return;

    const Transform* from = ReferenceTransform ? ReferenceTransform.get() : transform();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(from->position(), transform()->TransformDirection(Vector3::down()), hit, 10.f, mask,
                                  engine::QueryTriggerInteraction::Ignore))
        return;
    GameObject* ground = hit.collider ? hit.collider->gameObject() : nullptr;
    auto* renderer = ground ? ground->GetComponent<engine::MeshRenderer>() : nullptr;
    // The mark is placed by the hit's texture coordinates, which call for a mesh collider and a
    // textured material; other ground stays unpainted.
    if (!renderer || !renderer->sharedMaterial || !renderer->sharedMaterial->mainTexture ||
        !dynamic_cast<engine::MeshCollider*>(hit.collider))
        return;
    // Only the ground of the job's field takes paint, each field on a picture of its own.
    auto* field = ground->GetComponentInParent<InitializeCrops>();
    auto* tiles = ground->GetComponentInParent<FieldGround>();
    if (!field || !tiles || keys::CurrentJobField.Get() != field->fieldName) return;
    tiles->Stamp(*renderer, hit.textureCoord.x, hit.textureCoord.y, PaintWidth, PixelsSize, *Brush);
}

// ------------------------------------------------------------------ every frame

void MachineJob::Update() {
    MoveTrack();
    WatchParkedMachine();
    WatchLeftTractor();
    SettleCamera();
}

void MachineJob::WatchLeftTractor() {
    // After detaching, the tractor is no longer above the machine, so LeftEntrance cannot lift its
    // cap. This compares the tractor's position with the remembered entrance instead and lifts the
    // cap once it is outside.
    engine::VehicleController* tractor = leftInField_.get();
    if (!tractor) return;
    // Hitched again: the machine's own way out of the field ends the cap.
    if (GetComponentInParent<engine::VehicleController>() == tractor) {
        leftInField_ = nullptr;
        return;
    }
    bool inField = false;
    // With no entrance remembered the tractor counts as outside, and gets the road speed back at
    // once.
    if (engine::Collider* entrance = entranceIn_.get()) {
        const Vector3 at = tractor->transform()->position();
        if (auto* box = dynamic_cast<engine::BoxCollider*>(entrance)) {
            // Measured in the box's own space, so a turned entrance is judged correctly. With a
            // size of 20 along x the half is 10: 9.5 is inside, 10.5 outside. Height is ignored.
            const Vector3 local = box->transform()->InverseTransformPoint(at) - box->center;
            const Vector3 half = box->size * 0.5f;
            inField = std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
        } else {
            // Other shapes are judged by their world-aligned bounds, which can reach beyond a
            // turned shape.
            const engine::Bounds b = entrance->bounds();
            inField = std::abs(at.x - b.center.x) <= b.extents().x && std::abs(at.z - b.center.z) <= b.extents().z;
        }
    }
    if (inField) return;
    if (tractor->maxSpeed != Rules.roadTopSpeed) tractor->maxSpeed = Rules.roadTopSpeed;
    // The watch ends here, so later changes to the tractor's speed are not overridden.
    leftInField_ = nullptr;
}

void MachineJob::WatchParkedMachine() {
    if (!Player) {
        FindPlayer();
        return;
    }
    // A parked machine's root collider comes back on only when the tractor is farther away than
    // DistanceForReAttaching; earlier, the tractor would still be close enough to hitch it again
    // on the spot.
    engine::BoxCollider* root = RootCollider();
    if (root && !root->enabled() && keys::MachineAttached.Get() == 0 &&
        Vector3::Distance(Player->position(), transform()->position()) > DistanceForReAttaching)
        root->SetEnabled(true);
}

void MachineJob::SettleCamera() const {
    // CamConfig is set by DetachMachine and cleared on the other machines, so they do not fight
    // over the camera height.
    if (!CamConfig || !vehicleCam) return;
    if (!vehicleCam->zoomOut && vehicleCam->zoomIn) {
        // Share of the move done: started at 10 s with a length of 4, it is 0.25 at 11 s. A length
        // of 0 goes straight to 1 instead of dividing by zero.
        const float t = journeyLength > 0 ? (Now() - startTime) / journeyLength : 1.f;
        vehicleCam->height = engine::Mathf::Lerp(CameraStartingHeight, CamConfig->height, t);
    } else if (!vehicleCam->orbitInTPS) {
        // The orbit that DetachMachine switched off returns once the camera is no longer zooming
        // in.
        vehicleCam->orbitInTPS = true;
    }
}

// ------------------------------------------------------------------ detaching

void MachineJob::DetachMachine() {
    Show(layout::TagOwnedOf(Tag.get()), true);
    ThisMachineIsSelected = false;
    if (GM) GM->DisableButton(Job);
    if (!DoingHarvesting) GameManager::StartJob = false;
    if (auto* animator = MachineAnimator()) {
        animator->SetBool("On", false);
        // The sprayer's animator keeps running for the folding time, as switching it off at once
        // would stop the fold halfway. Other machines get no such wait.
        Invoke(&MachineJob::LateDetach, Job == JobToDo::spraying ? Rules.sprayerFoldSeconds : 0.f);
    }
    // The camera settles for the machine detached last; one parked earlier lets go of it. With the
    // harvester driven (a rescue sends the tractor's machine home) the camera is the harvester's.
    const bool tractorDriven = GameManager::selectedVehicleID != GameManager::HarvesterIndex;
    // Looked up while the machine still hangs on the tractor; after SetParent below there would be
    // no parent to search. The same holds for the tractor lookup.
    CamConfig = tractorDriven ? GetComponentInParent<engine::VehicleCameraSettings>() : nullptr;
    for (MachineJob* other : gameObject()->world().FindObjectsOfType<MachineJob>())
        if (other != this) other->CamConfig = nullptr;

    // Detached inside a field, the tractor drives on at the field's speed until it is out of it.
    auto* tractor = GetComponentInParent<engine::VehicleController>();
    // A controller on the machine itself is not a tractor left behind, so a self-driving machine
    // sets no watch.
    leftInField_ = tractor && tractor != GetComponent<engine::VehicleController>() ? tractor : nullptr;

    // Straightened while still a child, so it lines up with the tractor, and then released with
    // its world position kept. The other way round it would turn to the world's axes.
    transform()->localRotation = engine::Quaternion::identity();
    transform()->SetParent(nullptr, true);
    if (auto* root = RootCollider()) root->isTrigger = false;
    // At 0 this lets WatchParkedMachine switch the root collider on again.
    keys::MachineAttached.Set(0);

    if (vehicleCam && tractorDriven) {
        journeyLength = Rules.cameraSeconds;
        // SettleCamera moves from this height and time, and zoomOut off with zoomIn on is the
        // state it waits for.
        CameraStartingHeight = vehicleCam->height;
        startTime = Now();
        vehicleCam->zoomOut = false;
        vehicleCam->zoomIn = true;
        vehicleCam->orbitInTPS = false;
    }
    for (auto* box : BodyColliders()) box->isTrigger = false;
    Narrow();
    // Off the hitch: the machine stands on its own again.
    if (auto* hitch = Hitch()) {
        // Destroying takes effect at the end of the frame, so the joint is switched off first to
        // let go now.
        hitch->SetEnabled(false);
        engine::Destroy(hitch);
    }
    if (auto* body = Body()) {
        // Physics takes the machine over again, with the speed from towing cleared so that it does
        // not roll on.
        body->isKinematic = false;
        body->useGravity = true;
        body->velocity = Vector3::zero();
        body->angularVelocity = Vector3::zero();
    }
    // Parked here: the next farm start finds it here.
    if (auto* place = GetComponent<SavePosition>()) place->SavePos();
}

void MachineJob::LateDetach() {
    // With the animator off, the machine keeps the pose it has reached.
    if (auto* animator = MachineAnimator()) animator->SetEnabled(false);
}

} // namespace farm
