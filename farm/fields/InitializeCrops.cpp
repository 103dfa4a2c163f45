/*
 * Runs one field from its stored status: Awake makes sure the store holds a readable one, and
 * FieldStatus reads it back and sets ground, colliders, workers and crops to match.
 * StartGowingCrop lays out the plants and queues GrowPlant, which repeats until they are big
 * enough and then moves the stored status on. Growth changes the store but not the fieldStatus
 * member, which follows at the next FieldStatus call, so the two can differ in between. The
 * trigger handlers answer a tractor that arrives without a machine and undo that when it leaves.
 */
#include "farm/fields/InitializeCrops.h"
#include "farm/gameplay/Braking.h"

#include "farm/fields/Crop.h"
#include "farm/fields/FarmersCulling.h"
#include "farm/fields/FieldMessages.h"
#include "farm/fields/MapScreen.h"
#include "farm/fields/RealTimer.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Tags.h"

namespace farm {

using engine::GameObject;
using engine::Transform;
using Status = fieldCurrentStatus;

namespace {

// Sizes at which growth moves the status on. CropSize reaches 0.82 unsprayed and 1.54 sprayed at
// the cap of 60, so both can be reached; a lower cap could leave a crop growing for good.
constexpr float kSprayingSize = 0.7f;
constexpr float kHarvestingSize = 1.3f;
constexpr int kMaxGrowth = 60;
// Added to the time factor after spraying, so the second growth starts where the first one's cap
// ends: (0 + 60) * 0.012 + 0.1 = 0.82.
constexpr float kSprayingTimeFactor = 60.f;

// Crop size from the minutes grown, in single precision as the thresholds are.
float CropSize(float grown, float addSprayingTimeFactor) { return (grown + addSprayingTimeFactor) * 0.012f + 0.1f; }

void SetRenderers(GameObject* crop, const engine::MaterialPtr& material) {
    for (auto* renderer : crop->GetComponentsInChildren<engine::MeshRenderer>(true)) renderer->SetMaterial(material);
}

void SetCollider(GameObject* obj, bool on) {
    if (auto* collider = obj->GetComponent<FieldCollider>()) collider->SetEnabled(on);
}

// Statuses whose layout hides the farm workers, in which the field still answers a tractor.
bool AnswersWithFarmersHidden(Status s) {
    return s == Status::fresh || s == Status::soiled || s == Status::seeded || s == Status::harvested;
}
// Statuses whose layout hides the farm workers; they stay hidden when a vehicle leaves.
bool HidesFarmers(Status s) { return AnswersWithFarmersHidden(s) || s == Status::barren; }

} // namespace

// ------------------------------------------------------------------ stored status

std::string InitializeCrops::StoredStatusText() const { return keys::CurrentStatus(fieldName).Get(); }

// Read from the store at each call, so it also sees a change that growth has made since the field
// was laid out.
std::optional<Status> InitializeCrops::StoredStatus() const { return StatusFromName(StoredStatusText()); }

// Writes the store only; fieldStatus and the field's look stay as they are until FieldStatus runs.
void InitializeCrops::StoreStatus(Status status) const {
    keys::CurrentStatus(fieldName).Set(std::string(StatusName(status)));
}

// ------------------------------------------------------------------ creation

void InitializeCrops::Awake() {
    TimerReference = GetComponent<RealTimer>();
    if (!GM) GM = gameObject()->world().FindObjectOfType<GameManager>();
    const std::string stored = StoredStatusText();
    if (!StatusFromName(stored)) {
        // A field never stored starts as designed; one whose stored text names no status does the
        // same rather than standing still for good.
        if (stored != keys::CurrentStatus.absent)
            engine::Debug::LogWarning("field " + fieldName + ": stored status \"" + engine::Debug::Echo(stored) +
                                      "\" is not a field status; the field starts again as " +
                                      std::string(StatusName(fieldStatus)));
        // Has to come before FieldStatus below, which takes the status from the store and not from
        // the member.
        StoreStatus(fieldStatus);
    }
    totalCropsInitialized = 0;
    FieldStatus(true);
}

// ------------------------------------------------------------------ laying out the status

void InitializeCrops::SetPartColliders(bool on) const {
    if (!FieldParts) return;
    for (Transform* part : FieldParts->transform()->children()) SetCollider(part->gameObject(), on);
}

// `phase` indexes fieldPhaseMat and must stay below PhaseCount. Each tile gets the same shared
// material, in place of whatever it showed before.
void InitializeCrops::SetGround(int phase) const {
    GameObject* ground = layout::FieldGroundOf(gameObject());
    if (!ground) return;
    for (Transform* tile : ground->transform()->children())
        if (auto* renderer = tile->gameObject()->GetComponent<engine::MeshRenderer>())
            renderer->SetMaterial(fieldPhaseMat[phase]);
}

// Looks at direct children only, which is where StartGowingCrop puts its plants; the plant
// template has to carry the Crop tag for them to be found here.
void InitializeCrops::RemoveCrops() {
    for (Transform* child : transform()->children())
        if (child->gameObject()->CompareTag(tags::Crop)) engine::Destroy(child->gameObject());
    // The crops counted so far are gone; a job counts the ones laid out next.
    totalCropsInitialized = 0;
}

// The distance culling is switched off along with the workers, and ShowFarmers switches both on
// again.
void InitializeCrops::HideFarmers() const {
    if (Farmers) Farmers->SetActive(false);
    if (auto* culling = GetComponentInChildren<FarmersCulling>(true)) culling->SetEnabled(false);
}

// Shown again, the workers are culled by distance again.
void InitializeCrops::ShowFarmers() const {
    if (!Farmers) return;
    Farmers->SetActive(true);
    if (auto* culling = GetComponentInChildren<FarmersCulling>(true)) culling->SetEnabled(true);
}

// `job` follows the order of TimeForJobs: 0 ploughing, 1 seeding, 2 spraying, 3 harvesting.
void InitializeCrops::StoreTimeForJob(int job) const { keys::TimeforJobOfField(fieldName).Set(TimeForJobs[job]); }

// Brings the field in line with its stored status and can be called again at any time after a
// status change. `initializeCrops` matters for seeded alone: true lays out new plants, false keeps
// those that stand.
void InitializeCrops::FieldStatus(bool initializeCrops) {
    totalfieldParts = FieldParts ? FieldParts->transform()->childCount() : 0;

    // With both growth flags stored, the plants take over from the field parts as what a machine
    // touches. Otherwise the parts are switched on here, and the statuses with crops switch them
    // off again below.
    if (keys::CropIsfullyGrown(fieldName).Get() && keys::CropIsfullyGrownForSpraying(fieldName).Get()) {
        SetPartColliders(false);
        if (StoredStatusText() == StatusName(Status::seeded))
            for (Crop* crop : GetComponentsInChildren<Crop>()) {
                SetCollider(crop->gameObject(), true);
                SetRenderers(crop->gameObject(), CropsMat);
            }
    } else {
        SetPartColliders(true);
    }

    const auto status = StoredStatus();
    if (!status) {
        engine::Debug::LogWarning("field " + fieldName + ": stored status \"" + engine::Debug::Echo(StoredStatusText()) +
                                  "\" is not a field status");
        // Ground, crops and fieldStatus keep their last state; only the colliders above have been
        // set by now.
        return;
    }
    switch (*status) {
    case Status::fresh:
        SetGround(0);
        fieldStatus = Status::fresh;
        HideFarmers();
        StoreTimeForJob(0);
        break;
    case Status::soiled:
        SetGround(1);
        fieldStatus = Status::soiled;
        HideFarmers();
        StoreTimeForJob(1);
        break;
    case Status::seeded:
        AddSprayingTimeFactor = 0;
        SetPartColliders(false);
        SetGround(2);
        fieldStatus = Status::seeded;
        HideFarmers();
        // Without a new layout, one growth check runs at once: it resizes the standing plants and
        // queues the next check while they are still small.
        if (initializeCrops) StartGowingCrop();
        else if (!keys::CropIsfullyGrown(fieldName).Get()) GrowPlant();
        StoreTimeForJob(2);
        break;
    // Crops are laid out anew even when not asked to: these statuses have no crops otherwise.
    case Status::canstartspraying:
        AddSprayingTimeFactor = 0;
        SetPartColliders(false);
        // Old plants go first, because StartGowingCrop only adds. The grown flag below must also
        // be set before that call, which reads it to place full-size plants instead of starting
        // growth.
        RemoveCrops();
        CropIsfullyGrownForSpraying = true;
        SetGround(2);
        fieldStatus = Status::canstartspraying;
        StartGowingCrop();
        StoreTimeForJob(2);
        break;
    case Status::sprayed:
        AddSprayingTimeFactor = kSprayingTimeFactor;
        SetPartColliders(false);
        RemoveCrops();
        // Both flags must be false before StartGowingCrop, or it would neither queue GrowPlant nor
        // size the plants by time.
        CropIsfullyGrownForSpraying = false;
        CropIsfullyGrown = false;
        SetGround(3);
        fieldStatus = Status::sprayed;
        StartGowingCrop();
        StoreTimeForJob(3);
        break;
    case Status::canstartharvesting:
        AddSprayingTimeFactor = kSprayingTimeFactor;
        SetPartColliders(false);
        RemoveCrops();
        CropIsfullyGrownForSpraying = false;
        // Set before StartGowingCrop, so the plants appear at harvest size and no growth check is
        // queued.
        CropIsfullyGrown = true;
        SetGround(3);
        fieldStatus = Status::canstartharvesting;
        StartGowingCrop();
        StoreTimeForJob(3);
        break;
    case Status::harvested:
        // The trolley's job counts the field parts of a harvested field: with them off it could
        // never clear it.
        SetPartColliders(true);
        SetGround(4);
        RemoveCrops();
        fieldStatus = Status::harvested;
        HideFarmers();
        break;
    case Status::barren:
        SetGround(5);
        fieldStatus = Status::barren;
        HideFarmers();
        break;
    }
}

void InitializeCrops::StartRealTimer() {
    if (TimerReference) TimerReference->Start_Timer();
}

// ------------------------------------------------------------------ growth

void InitializeCrops::StartGowingCrop() {
    // A grown crop needs no checks. For a growing one the first check comes after a second, and
    // later ones follow at GrowPlant's own interval.
    if (!CropIsfullyGrown && !CropIsfullyGrownForSpraying) {
        CancelInvoke(&InitializeCrops::GrowPlant); // one chain of growth checks per field
        Invoke(&InitializeCrops::GrowPlant, 1.f);
    }
    if (!FieldParts || !Crops) return;
    engine::World& world = gameObject()->world();

    const bool growing = !CropIsfullyGrown && !CropIsfullyGrownForSpraying;
    // `f` goes into the stored scale and `g` into the size shown. At elapsed 0 the store gets 0.1
    // while the plant shows 1 * 0.012 + 0.1 = 0.112; from then on both are the same.
    int f = 0, g = 0;
    if (growing) {
        const int elapsed = TimerReference ? TimerReference->GetTimeFactor() : 0;
        f = elapsed > kMaxGrowth ? kMaxGrowth : elapsed;
        g = elapsed == 0 ? 1 : f; // a crop just sown is already a little sprout
    }

    for (int i = 0; i < FieldParts->transform()->childCount(); ++i) {
        // Chance decides which parts get a plant, so the number differs between layouts;
        // totalCropsInitialized counts them for the job.
        if (world.services.random.Range(0, 5) != 0) continue;
        const engine::Vector3 part = FieldParts->transform()->GetChild(i)->localPosition;
        totalCropsInitialized += 1;
        GameObject* crop = world.Instantiate(Crops.get(), transform()->position(), transform()->rotation(), transform());
        if (!crop) return;
        Transform* t = crop->transform();
        // Takes the part's position within FieldParts as a position within the field, so plants
        // stand on their parts only while FieldParts has no offset, turn or scale of its own.
        t->localPosition = {part.x, -0.22f, part.z};
        t->localRotation = engine::Quaternion::identity();
        crop->SetActive(true);

        float size;
        if (!growing) {
            t->localPosition = engine::Vector3{t->localPosition.value().x, -0.1f, t->localPosition.value().z};
            if (CropIsfullyGrown) {
                keys::CropIsfullyGrown(fieldName).Set(true);
                // Moves the store on first, so the next line, which reads it again, gives the
                // sprayed look to a crop that has only now become ready.
                if (StoredStatus() == Status::sprayed) StoreStatus(Status::canstartharvesting);
                if (StoredStatus() == Status::canstartharvesting) SetRenderers(crop, SprayedCropsMat);
                size = kHarvestingSize;
            } else {
                if (StoredStatus() == Status::seeded) StoreStatus(Status::canstartspraying);
                keys::CropIsfullyGrownForSpraying(fieldName).Set(true);
                size = kSprayingSize;
            }
        } else {
            // Stays off until MakeCropsWorkable, so a machine cannot work a plant that is still
            // growing.
            SetCollider(crop, false);
            // GrowPlant compares this stored value, not the plants' own size, so it must be
            // written before the first check runs.
            keys::Scale(fieldName).Set(CropSize(static_cast<float>(f), AddSprayingTimeFactor));
            // Larger plants stand higher. Unsprayed this begins at g = 42 (42 * 0.012 = 0.504);
            // after spraying the added 60 gives at least 0.72, so it holds from the start.
            if ((AddSprayingTimeFactor + static_cast<float>(g)) * 0.012f > 0.5f)
                t->localPosition = engine::Vector3{t->localPosition.value().x, -0.1f, t->localPosition.value().z};
            size = CropSize(static_cast<float>(g), AddSprayingTimeFactor);
        }
        t->localScale = {size, size, size};
    }
}

// A null `look` leaves the plants' materials as they are.
void InitializeCrops::MakeCropsWorkable(const engine::MaterialPtr& look) {
    // Growing plants have their colliders off; the machine of the next job must be able to touch
    // them, and its progress counts every one of them.
    const auto crops = GetComponentsInChildren<Crop>();
    for (Crop* crop : crops) {
        SetCollider(crop->gameObject(), true);
        if (look) SetRenderers(crop->gameObject(), look);
    }
    totalCropsInitialized = static_cast<int>(crops.size());
}

// Tests the scale stored by the previous check, so the status moves on one check after the size is
// reached. Unsprayed, a time factor of 51 stores 51 * 0.012 + 0.1 = 0.712, and the check 30
// seconds later finds it above 0.7. Sprayed, 41 gives (41 + 60) * 0.012 + 0.1 = 1.312, above 1.3.
void InitializeCrops::GrowPlant() {
    const float s = keys::Scale(fieldName).Get();
    const bool sprayed = StoredStatus() == Status::sprayed;
    if (s < kSprayingSize || (sprayed && s < kHarvestingSize)) {
        const int elapsed = TimerReference ? TimerReference->GetTimeFactor() : 0;
        const int f = elapsed > kMaxGrowth ? kMaxGrowth : elapsed;
        // FieldStatus can call this directly while a check is still queued; cancelling that one
        // first keeps a single chain.
        CancelInvoke(&InitializeCrops::GrowPlant);
        Invoke(&InitializeCrops::GrowPlant, 30.f);
        const float size = CropSize(static_cast<float>(f), AddSprayingTimeFactor);
        keys::Scale(fieldName).Set(size);
        for (Crop* crop : GetComponentsInChildren<Crop>()) crop->transform()->localScale = {size, size, size};
        return;
    }
    if (sprayed) {
        // The stored flag and the member are set together: the first lasts with the store, the
        // second makes StartGowingCrop treat the crop as grown.
        keys::CropIsfullyGrown(fieldName).Set(true);
        CropIsfullyGrown = true;
        keys::Scale(fieldName).Set(kHarvestingSize);
        StoreStatus(Status::canstartharvesting);
        MakeCropsWorkable(SprayedCropsMat); // as a field restored ready for harvest looks
        return;
    }
    keys::CropIsfullyGrownForSpraying(fieldName).Set(true);
    CropIsfullyGrownForSpraying = true;
    // Puts the stored scale back to the exact threshold, as the last check may have gone past it.
    keys::Scale(fieldName).Set(kSprayingSize);
    StoreStatus(Status::canstartspraying);
    MakeCropsWorkable(nullptr);
    // Reached only when the crop becomes ready for spraying; the harvest branch returns earlier
    // and leaves the timer alone.
    if (TimerReference) TimerReference->Stop_Timer();
}

// ------------------------------------------------------------------ the tractor at the field

void InitializeCrops::MuteTractor() {
    // Works on Player, so BodyEntered has to set that first.
    if (!Player) return;
    for (auto* sound : Player->GetComponentsInChildren<engine::AudioSource>()) sound->Stop();
}

void InitializeCrops::FreezeTime() { engine::Time::SetTimeScale(0.f); }

// A field without workers counts as not showing them, which lets BodyLeft go on for it.
bool InitializeCrops::FarmersShown() const { return Farmers && Farmers->activeSelf(); }

void InitializeCrops::BodyEntered(GameObject* body) {
    if (!body) return;
    // A harvester only makes the workers disappear; it gets no pop-up from this field.
    if (body->CompareTag(tags::Harvester)) {
        if (FarmersShown() || AnswersWithFarmersHidden(fieldStatus))
            if (Farmers) Farmers->SetActive(false);
        return;
    }
    if (!body->CompareTag(tags::Tractor)) return;
    // Passes when the workers are visible or the status hides them anyway. fieldStatus may still
    // say seeded after growth has moved the store on, so such a field keeps answering.
    if (!FarmersShown() && !AnswersWithFarmersHidden(fieldStatus)) return;
    if (Farmers) Farmers->SetActive(false);
    // Comes after the workers are hidden, so they vanish for a tractor with a machine too.
    // DisplayOneWarning holds back a second pop-up until BodyLeft clears it.
    if (keys::MachineAttached.Get() != 0 || DisplayOneWarning) return;

    if (auto* map = gameObject()->world().FindObjectOfType<MapScreen>(); map && map->MapIsOpen()) map->ToggleMap();
    // Must be set before MuteTractor and DecreaseSpeed, which both work on it.
    Player = body->GetComponentInParent<engine::VehicleController>();
    DisplayOneWarning = true;
    MuteTractor();

    engine::Text* title = GM ? GM->PopUpLabel("title") : nullptr;
    engine::Text* mesg = GM ? GM->PopUpLabel("mesg") : nullptr;
    GameObject* popUp = GM ? GM->FieldPopUpStatus.get() : nullptr;
    if (popUp) popUp->SetActive(true);
    if (title) title->text = "Wrong Machinery!";
    if (popUp && keys::SoundEffectsOn())
        if (auto* sound = popUp->GetComponent<engine::AudioSource>()) sound->Play();
    // Started after the pop-up is shown, because the braking lasts only while that is active.
    StartCoroutine(DecreaseSpeed());

    // The stored status rules: growth may have moved it on since the field was laid out.
    const PopUpText text =
        TractorArrivalText(StoredStatusText(), cropType, TimerReference ? TimerReference->TimeRemaining() : 0);
    if (title) title->text = text.title;
    if (mesg) mesg->text = text.mesg;
}

void InitializeCrops::BodyLeft(GameObject* body) {
    // Visible workers mean there is nothing to undo, as BodyEntered hides them before it does
    // anything else for a tractor.
    if (!body || FarmersShown()) return;
    if (body->CompareTag(tags::Tractor)) {
        if (!HidesFarmers(fieldStatus)) ShowFarmers();
        // With a machine attached, the pop-up, the job boxes and the warning flag are left as they
        // are.
        if (keys::MachineAttached.Get() != 0) return;
        DisplayOneWarning = false;
        if (GM) {
            if (GM->FieldPopUpStatus) GM->FieldPopUpStatus->SetActive(false);
            GM->ShowJobBoxes(false);
        }
        engine::AudioListener::volume = 1.f;
    } else if (body->CompareTag(tags::Harvester)) {
        if (!HidesFarmers(fieldStatus)) ShowFarmers();
    }
}

engine::Routine InitializeCrops::DecreaseSpeed() {
    // Stays null without a Player or when it has no Rigidbody, and is handed to BrakeToStop like
    // that.
    Ref<engine::Rigidbody> body = Player ? Player->GetComponent<engine::Rigidbody>() : nullptr;
    // Brakes while the field's pop-up shows.
    return BrakeToStop(body, [this] { return GM && GM->FieldPopUpStatus && GM->FieldPopUpStatus->activeSelf(); });
}

} // namespace farm
