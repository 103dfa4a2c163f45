/*
 * Keeps a vehicle's wheels, inputs and last known states, and registers the vehicle with its
 * chassis' physics world for as long as it lives; the setters only store values for a later step.
 */
#include "platform/physics/RaycastVehicle.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

RaycastVehicle::RaycastVehicle(Rigidbody* chassis) : chassis_(chassis) {
    // Without a chassis the vehicle joins no world; wheels can still be added but are never
    // simulated.
    if (!chassis) return;
    world_ = &chassis->gameObject()->world().GetOrAddSystem<PhysicsWorld>();
    world_->Add(this);
}

RaycastVehicle::~RaycastVehicle() {
    if (world_) world_->Remove(this);
}

int RaycastVehicle::AddWheel(const WheelSettings& s) {
    wheels_.push_back({s, {}});
    wheelsChanged_ = true;
    return wheelCount() - 1;
}

WheelSettings* RaycastVehicle::settings(int i) {
    // The pointer is good only until the next AddWheel, which may move the wheels in memory.
    return i >= 0 && i < wheelCount() ? &wheels_[static_cast<size_t>(i)].settings : nullptr;
}

void RaycastVehicle::SetEngineForce(int i, float n) {
    if (i >= 0 && i < wheelCount()) wheels_[static_cast<size_t>(i)].engineForce = n;
}

void RaycastVehicle::SetBrake(int i, float n) {
    if (i >= 0 && i < wheelCount()) wheels_[static_cast<size_t>(i)].brake = n;
}

void RaycastVehicle::SetSteering(int i, float deg) {
    if (i >= 0 && i < wheelCount()) wheels_[static_cast<size_t>(i)].steering = deg;
}

const WheelState& RaycastVehicle::state(int i) const {
    // Shared answer for bad indices, with simulated and grounded false.
    static const WheelState none;
    return i >= 0 && i < wheelCount() ? wheels_[static_cast<size_t>(i)].state : none;
}

} // namespace engine
