/*
 * Builds the cars of a networked race and takes the player out once the session is over. Awake
 * gives the network system two callbacks: a spawner that runs MakeCar, and a function that turns a
 * slot number into a grid pose. MakeCar creates the car and hangs the networked behaviours on it,
 * with the wheels and the brake light reading from one shared Mako_SyncData. For the local car it
 * also stores the controller, which Update reads to refresh the gear label before it checks
 * whether the session has ended.
 */
#include "racing/network/NetworkRaceCars.h"

#include "platform/engine/Engine.h"
#include "platform/net/NetSystem.h"
#include "platform/net/NetworkTransform.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"
#include "racing/garage/KitNames.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RacingKeys.h"
#include "racing/network/Mako_BrakeLight.h"
#include "racing/network/Mako_NetworkWheels.h"
#include "racing/network/Mako_PlayerName.h"
#include "racing/network/Mako_SyncData.h"

namespace racing {

namespace {

// Fills the arrays in x, y, z and x, y, z, w order, the same order in which MakeCar reads a pose
// back.
engine::NetPose PoseOf(engine::Transform* t) {
    engine::NetPose p;
    const engine::Vector3 pos = t->position();
    const engine::Quaternion q = t->rotation();
    p.position[0] = pos.x, p.position[1] = pos.y, p.position[2] = pos.z;
    p.rotation[0] = q.x, p.rotation[1] = q.y, p.rotation[2] = q.z, p.rotation[3] = q.w;
    p.reset = true;
    return p;
}

engine::Transform* Child(engine::GameObject* go, const char* name) {
    return go ? go->transform()->Find(name) : nullptr;
}

// What the gear label shows for a driven car.
std::string GearOf(const engine::VehicleController& c) {
    // Direction is tested before neutral, so a car with a negative direction shows "R" even while
    // neutralGear is set.
    if (c.direction < 0) return "R";
    if (c.neutralGear) return "N";
    // Gears count from zero, so currentGear 0 shows as "1".
    return std::to_string(c.currentGear + 1);
}

} // namespace

void NetworkRaceCars::Awake() {
    engine::World& w = gameObject()->world();
    auto* net = w.GetSystem<engine::NetSystem>();
    if (!net || !net->Active()) {
        engine::Debug::LogWarning("racing: the network race opened without a network session");
        return;
    }
    net->SetSpawner([this](engine::World&, const engine::NetObject& car, bool local) { return MakeCar(car, local); });
    // The server places each player's car on its own grid slot.
    std::vector<engine::NetPose> slots;
    // Empty entries are left out and later ones move up: with the second of three points missing,
    // slot 1 gets the third point.
    for (auto& s : spawnPoints)
        if (s) slots.push_back(PoseOf(s.get()));
    // The modulo wraps surplus slots, so with four poses slot 5 uses pose 1. An empty list must
    // not get here, as it would divide by zero. The poses are captured by value because the local
    // vector is gone when the callback runs.
    if (!slots.empty())
        net->session()->SetSpawnPose([slots](int slot) { return slots[static_cast<size_t>(slot) % slots.size()]; });
}

// Gives null, with nothing created, when there are no vehicles, the template is missing or the
// instantiation fails; a caller has to expect that.
engine::GameObject* NetworkRaceCars::MakeCar(const engine::NetObject& car, bool local) {
    engine::World& w = gameObject()->world();
    const PlayableVehicles& pv = PlayableVehicles::Shared();
    if (pv.vehicles.empty()) return nullptr;
    // Any index a peer sends is made safe here: an unknown car is car 0.
    const size_t index = car.car < pv.vehicles.size() ? car.car : 0;
    if (!w.HasTemplate(pv.vehicles[index])) return nullptr;
    const engine::Vector3 at{car.pose.position[0], car.pose.position[1], car.pose.position[2]};
    const engine::Quaternion rot{car.pose.rotation[0], car.pose.rotation[1], car.pose.rotation[2], car.pose.rotation[3]};
    engine::GameObject* go = w.Instantiate(pv.vehicles[index], at, rot);
    if (!go) return nullptr;
    go->name = kSpawnedCarName; // until its networked name is set on the first frame

    auto* moves = go->AddComponent<engine::NetworkTransform>();
    moves->interpolationDelay = interpolationDelay;
    auto* drive = go->GetComponent<engine::VehicleController>();
    auto* sync = go->AddComponent<Mako_SyncData>();
    sync->wheelCollider = engine::Ref<engine::VehicleController>(drive);
    if (gearText) sync->gearText = gearText;
    go->AddComponent<Mako_PlayerName>();
    auto* wheels = go->AddComponent<Mako_NetworkWheels>();
    wheels->maxWheelRotation = maxWheelRotation;
    wheels->syncVars = engine::Ref<Mako_SyncData>(sync);
    // One entry is added to both lists for each name even if the wheel is missing, so index 0
    // stays left and index 1 right in the pivots and the rims alike.
    for (const char* name : {"Wheel FL", "Wheel FR"}) {
        engine::Transform* pivot = Child(go, name);
        wheels->frontWheels.emplace_back(pivot);
        wheels->frontWheelsChild.emplace_back(pivot ? pivot->Find("Rim") : nullptr);
    }
    for (const char* name : {"Wheel RL", "Wheel RR"}) wheels->rearWheels.emplace_back(Child(go, name));
    wheels->Awake(); // the rest angles, now that the wheels are set
    // A template without this child simply gets no brake light behaviour.
    if (engine::Transform* light = Child(go, "Brake Light")) {
        auto* brake = light->gameObject()->AddComponent<Mako_BrakeLight>();
        brake->_colorReverse = brakeReverse;
        brake->_colorBrakeOn = brakeOn;
        brake->_colorBrakeOff = brakeOff;
        brake->syncData = engine::Ref<Mako_SyncData>(sync);
    }
    if (local) {
        localCar_ = engine::Ref<engine::VehicleController>(drive);
        if (onLocalCar) onLocalCar(go);
    } else if (drive) {
        // Every enabled controller follows this device's keys; a remote car follows its owner.
        drive->SetEnabled(false);
    }
    return go;
}

void NetworkRaceCars::Update() {
    if (localCar_ && gearText) gearText->text = GearOf(*localCar_);
    auto* net = gameObject()->world().GetSystem<engine::NetSystem>();
    // Only a session that exists but is no longer active counts as ended. The leaving_ flag lets
    // the steps below run once, although Update may be called again before the scene changes.
    if (leaving_ || !net || !net->session() || net->Active()) return;
    // The match is over for this player: back to the garage, saying why.
    leaving_ = true;
    // The reason is stored before the scene load is requested, so it is already in place for the
    // garage.
    keys::HOSTDROP.Set(net->session()->closeReason());
    engine::Debug::Log("racing: network race ended: " + net->session()->closeReason());
    gameObject()->world().LoadScene("Garage");
}

} // namespace racing
