/*
 * Runs one drive-in place from arming to leaving. CheckShopStatus ticks once a second and switches
 * the trigger zone and its marker on when the vehicle is clear; OnTriggerEnter then picks a
 * screen, a pop-up or an unloading by shop type. Screens and unloading disarm the zone at once,
 * and the tick arms it again later. A sale is split in two: StartUnloading sets salePending_ and
 * the timer, SellingDone pays and puts the pipe, the grain and the controls back. The stored
 * player links these steps, since braking and muting both act on it.
 */
#include "farm/market/Shop.h"

#include <cmath>

#include "farm/fields/MapScreen.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Sounds.h"
#include "farm/gameplay/Tags.h"
#include "farm/gameplay/ShowObjects.h"
#include "platform/engine/WholeNumbers.h"
#include "farm/machinery/ComingDirection.h"
#include "farm/market/ShopFunctionality.h"
#include "farm/market/ShopsManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

using engine::GameObject;

namespace {

// The vehicle whose collider entered: the nearest object at or above it with a vehicle controller.
GameObject* VehicleOf(engine::Collider* collider) {
    // A collider may sit on a child part of the vehicle, so the walk goes up the parents and stops
    // at the first controller. With no controller on the way, or no collider, the result is null,
    // and the callers carry on without a vehicle to brake or mute.
    for (engine::Transform* t = collider ? collider->transform() : nullptr; t; t = t->parent())
        if (t->gameObject()->GetComponent<engine::VehicleController>()) return t->gameObject();
    return nullptr;
}

bool MapOpen(engine::World& world) {
    auto* map = world.FindObjectOfType<MapScreen>();
    return map && map->MapIsOpen();
}

} // namespace

engine::BoxCollider* Shop::Zone() const { return GetComponent<engine::BoxCollider>(); }

GameObject* Shop::MarkerObject() const {
    return Marker ? Marker.get() : layout::ShopMarkerOf(gameObject());
}

// The pipe set on the shop wins; the search by tag is the fallback and may find nothing, so
// callers check for null.
GameObject* Shop::Pipe() const {
    if (HarviPipe) return HarviPipe.get();
    return gameObject()->world().FindWithTag(tags::HarvesterPipe);
}

// The zone's enabled flag is the armed state itself, with no separate copy to keep in step. A shop
// without a box collider therefore counts as not armed.
bool Shop::Armed() const {
    const engine::BoxCollider* zone = Zone();
    return zone && zone->enabled();
}

void Shop::Arm(bool armed) {
    if (engine::BoxCollider* zone = Zone()) zone->SetEnabled(armed);
    Show(MarkerObject(), armed);
}

// ------------------------------------------------------------------ arming

void Shop::OnEnable() {
    if (!GM) GM = gameObject()->world().FindObjectOfType<GameManager>();
    if (TypeOfShop == shopType::Selling)
        if (GameObject* crate = layout::CrateFillOf(CropCrate.get())) crate->transform()->localPosition = engine::Vector3::zero();
    // One re-arming check however often the shop is switched on: its ticks go on while it is off.
    if (!IsInvoking(&Shop::CheckShopStatus)) Invoke(&Shop::CheckShopStatus, 1.f);
}

// A missing manager, an index out of range or an empty vehicle slot counts as outside, so the shop
// can still be armed when no driven vehicle is known.
bool Shop::DrivenVehicleOutside() const {
    if (!GM) return true;
    const int id = GameManager::selectedVehicleID;
    if (id < 0 || id >= static_cast<int>(GM->Vehicles.size()) || !GM->Vehicles[static_cast<size_t>(id)]) return true;
    // Measured in the shop's own space, so the test follows a shop that is turned. With a zone 10
    // wide centred on 0 and a margin of 5, the vehicle is clear once x is beyond 10 either way;
    // being clear along x or z is enough, and height is ignored.
    const engine::Vector3 at =
        transform()->InverseTransformPoint(GM->Vehicles[static_cast<size_t>(id)]->transform()->position());
    const engine::BoxCollider* zone = Zone();
    const engine::Vector3 centre = zone ? zone->center : engine::Vector3::zero();
    const engine::Vector3 half = zone ? zone->size * 0.5f : engine::Vector3::zero();
    // Clear of the whole zone, not just of its middle: a trigger switched on again with the vehicle
    // still inside reports a new enter, which would open the screen (or pay a sale) again.
    return std::fabs(at.x - centre.x) > half.x + RearmMargin || std::fabs(at.z - centre.z) > half.z + RearmMargin;
}

void Shop::CheckShopStatus() {
    // Queued again before anything else, because the returns below would otherwise end the
    // ticking.
    Invoke(&Shop::CheckShopStatus, 1.f);
    if (TypeOfShop == shopType::Selling) {
        // The selling point follows the tank: disarmed while it is not full, armed when it is
        // full, no sale is running and the vehicle is clear of the zone.
        if (!keys::HarvestorIsFull.Get()) {
            if (Armed()) Arm(false);
        } else if (!Armed() && !salePending_ && DrivenVehicleOutside()) {
            Arm(true);
        }
        return;
    }
    if (Armed() || !DrivenVehicleOutside()) return;
    // The other shops are not armed while the harvester is the driven vehicle; the check waits for
    // a later tick.
    if (GameManager::selectedVehicleID != GameManager::HarvesterIndex) Arm(true);
}

// ------------------------------------------------------------------ driving in

void Shop::OnTriggerEnter(engine::Collider* other) {
    if (!other || MapOpen(gameObject()->world())) return;
    GameObject* body = other->gameObject();
    // Both keys must agree: some machine is attached, and it is the one stored under the seeding
    // job's name.
    const bool seederAttached = keys::MachineAttached.Get() == 1 && keys::MachineName.Get() == JobName(JobToDo::seeding);
    switch (TypeOfShop) {
    case shopType::Seeds:
        if (!body->CompareTag(tags::Tractor)) return;
        if (seederAttached) {
            // The screen is switched on before RegisterShop, because ShopFunctionality::OnEnable
            // picks corn and would otherwise overwrite the crop RegisterShop takes from the
            // seeder.
            Show(ShopUi.get(), true);
            if (auto* screen = ShopUi ? ShopUi->GetComponentInChildren<ShopFunctionality>(true) : nullptr)
                screen->RegisterShop(ShopNumber);
            OpenScreen(VehicleOf(other), false);
        } else {
            ShowPopUp(VehicleOf(other), "Please attach seeder to buy seeds from shop!");
        }
        return;
    case shopType::MachinesBuying:
        if (!body->CompareTag(tags::Tractor)) return;
        Show(ShopUi.get(), true);
        OpenScreen(VehicleOf(other), true);
        return;
    case shopType::Inventory:
        if (!body->CompareTag(tags::Tractor)) return;
        if (seederAttached) {
            Show(ShopUi.get(), true);
            OpenScreen(VehicleOf(other), true);
        } else {
            ShowPopUp(VehicleOf(other), "Please attach seeder to access seeds from storage area!");
        }
        return;
    case shopType::Selling:
        // Only a full harvester, and only one unloading at a time.
        if (!body->CompareTag(tags::HarvesterCenter) || !Armed() || salePending_ || !keys::HarvestorIsFull.Get()) return;
        StartUnloading(VehicleOf(other));
        return;
    }
}

// The caller shows ShopUi first, since the braking lasts only while a screen, a pop-up or a sale
// gives it a reason. The player is set before the rest because DecreaseSpeed and MuteTractor read
// it.
void Shop::OpenScreen(GameObject* vehicle, bool playSound) {
    player = vehicle;
    StartCoroutine(DecreaseSpeed());
    Arm(false);
    MuteTractor();
    if (playSound) PlaySoundOf(ShopUi.get());
}

// Unlike OpenScreen this leaves the zone armed, so driving in again without the seeder shows the
// message again.
void Shop::ShowPopUp(GameObject* vehicle, const std::string& mesg) {
    player = vehicle;
    Show(PopUp.get(), true);
    if (GameObject* texts = layout::PopUpTextsOf(PopUp.get()))
        if (engine::Transform* label = texts->transform()->Find("mesg"))
            if (auto* text = label->gameObject()->GetComponent<engine::Text>()) text->text = mesg;
    StartCoroutine(DecreaseSpeed());
    PlaySoundOf(PopUp.get());
    MuteTractor();
}

void Shop::StartUnloading(GameObject* harvester) {
    player = harvester;
    auto* controller = harvester ? harvester->GetComponent<engine::VehicleController>() : nullptr;
    // A harvester without a controller is treated as driving forward. The pipe's side depends on
    // approach and direction together: from the right it is PlayRight going forward and PlayLeft
    // in reverse, and from the left the other way round. If neither side is flagged the parameter
    // stays empty and no sale is started.
    const bool forward = !controller || controller->direction == 1;
    std::string parameter;
    if (ComingDirection::RightSide) parameter = forward ? "PlayRight" : "PlayLeft";
    else if (ComingDirection::LeftSide) parameter = forward ? "PlayLeft" : "PlayRight";
    GameObject* pipe = Pipe();
    if (!parameter.empty()) {
        StartCoroutine(DecreaseSpeed());
        Arm(false);
        if (auto* animator = pipe ? pipe->GetComponent<engine::Animator>() : nullptr) animator->SetBool(parameter, true);
        // Reset at the end is this one, whichever way the harvester faces by then.
        pipeParameter_ = parameter;
        if (GM) Show(GM->TractorControls.get(), false);
        // This one flag keeps a second unloading out, stops CheckShopStatus from arming the zone
        // and holds the brakes until SellingDone clears it.
        salePending_ = true;
        Invoke(&Shop::SellingDone, SaleSeconds);
        if (GameObject* crate = layout::CrateFillOf(CropCrate.get()))
            if (auto* animation = crate->GetComponent<engine::Animation>()) animation->Play();
    }
    Show(layout::PipeGrainOf(pipe), true);
}

void Shop::SellingDone() {
    if (!salePending_) return;
    salePending_ = false;
    // Paid only for a tank that is still full: one harvest, one sale.
    if (keys::HarvestorIsFull.Get()) {
        // The sum stops at the integer limit instead of wrapping round to a negative score.
        keys::TotalXP.Set(engine::AddSaturated(keys::TotalXP.Get(), XPPerSale));
        Show(ShopUi.get(), true);
        MuteTractor();
        PlaySoundOf(ShopUi.get());
        // Read once, so the wallet and both labels get the same amount.
        const int coins = keys::GCForTask.Get();
        ShopsManager::UpdateCoins(coins, true);
        if (auto* screen = ShopUi ? ShopUi->GetComponentInChildren<ShopFunctionality>(true) : nullptr) {
            if (screen->GCEarned) {
                screen->GCEarned->text = std::to_string(coins);
                if (screen->TotalGCEarned) screen->TotalGCEarned->text = std::to_string(coins);
            }
        }
    }
    GameObject* pipe = Pipe();
    if (auto* animator = pipe ? pipe->GetComponent<engine::Animator>() : nullptr; animator && !pipeParameter_.empty())
        animator->SetBool(pipeParameter_, false);
    pipeParameter_.clear();
    Show(layout::PipeGrainOf(pipe), false);
    // Cleared after the payment check above, which depends on it. From here the tick keeps the
    // selling point disarmed until the tank is full again.
    keys::HarvestorIsFull.Set(false);
    if (GM) Show(GM->TractorControls.get(), true);
}

// ------------------------------------------------------------------ stopping the vehicle

void Shop::MuteTractor() {
    // Set before the player check, so the game freezes even when no vehicle was found.
    GameManager::FreezeGamePlay = true;
    if (!player) return;
    for (auto* sound : player->GetComponentsInChildren<engine::AudioSource>()) sound->Stop();
}

engine::Routine Shop::DecreaseSpeed() {
    Ref<engine::Rigidbody> body = player ? player->GetComponent<engine::Rigidbody>() : nullptr;
    // While a screen or pop-up is up, or the tank is being emptied: the braking holds the pedal for as
    // long as its reason lasts, so "the shop is the selling point" or "the shed" would hold it for good.
    return BrakeToStop(body, [this] { return Shown(ShopUi.get()) || Shown(PopUp.get()) || salePending_; }, Steps);
}

} // namespace farm
