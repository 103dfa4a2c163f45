/*
 * Moves driving values from the local car to the session and back out on other peers. On the local
 * player's car Update reads the controls, gear label and speed and sends four commands; on other
 * copies OnValuesChanged stores what arrives. The setters, the change mask and the value reads
 * share the same slot numbers, 0 to 3, which must stay in step.
 */
#include "racing/network/Mako_SyncData.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleController.h"

namespace racing {

namespace {
constexpr const char* kGearText = "Gear Text";
constexpr const char* kCarInput = "Car Input";

float Finite(float v) { return std::isfinite(v) ? v : 0.f; }
} // namespace

void Mako_SyncData::Awake() {
    engine::World& w = gameObject()->world();
    if (!gearText)
        if (engine::GameObject* label = w.Find(kGearText)) gearText = engine::Ref<engine::Text>(label->GetComponent<engine::Text>());
    mobile = w.Find(kCarInput) != nullptr;
    if (!wheelCollider) wheelCollider = engine::Ref<engine::VehicleController>(GetComponentInParent<engine::VehicleController>());
}

void Mako_SyncData::Update() {
    if (isLocalPlayer()) GetInputs();
}

void Mako_SyncData::GetInputs() {
    if (engine::VehicleController* car = wheelCollider.get()) {
        // The first wheel stands for all of them. With no wheels the radius is 0 and the RPM is
        // set to 0 instead of dividing by zero. A speed of 11 and a radius of 0.35 give about 300.
        const float radius = car->wheels.empty() ? 0.f : car->wheels.front().radius;
        // Revolutions per minute of a wheel rolling at the car's forward speed.
        wheelRPM = radius > 0 ? Finite(car->forwardSpeed() / (2 * engine::Mathf::PI * radius) * 60.f) : 0.f;
    }
    // Even with mobile set, a missing TouchControls object falls back to the input axes.
    engine::TouchControls* touch = mobile ? gameObject()->world().FindObjectOfType<engine::TouchControls>() : nullptr;
    horizontalInput = touch ? touch->horizontal() : engine::Input::GetAxis("Horizontal");
    verticalInput = touch ? touch->vertical() : engine::Input::GetAxis("Vertical");
    if (gearText) gearString = gearText->text;
    // The session sends each at most once per network tick, and only when it changed.
    SendCommand(CmdHorizontalValue, horizontalInput);
    SendCommand(CmdVerticalValue, verticalInput);
    SendCommand(CmdGearStringValue, gearString);
    SendCommand(CmdWheelRPMValue, wheelRPM);
}

void Mako_SyncData::SetHorizontalInput(float v) {
    if (!SetValue(0, v)) horizontalInput = v;
}
void Mako_SyncData::SetVerticalInput(float v) {
    if (!SetValue(1, v)) verticalInput = v;
}
void Mako_SyncData::SetGearString(const std::string& v) {
    if (!SetValue(2, v)) gearString = v;
}
void Mako_SyncData::SetWheelRPM(float v) {
    if (!SetValue(3, v)) wheelRPM = v;
}

void Mako_SyncData::OnValuesChanged(std::uint32_t mask) {
    // The owner's own readings stay as read; the session's copy is what everyone else sees.
    if (isLocalPlayer()) return;
    // Bit n marks slot n, so a mask of 5 updates the horizontal input and the gear text.
    if (mask & 1) OnHorizontalChanged(FloatValue(0, horizontalInput));
    if (mask & 2) OnVerticalChanged(FloatValue(1, verticalInput));
    if (mask & 4) OnGearChanged(TextValue(2, gearString));
    if (mask & 8) OnWheelRPMChanged(FloatValue(3, wheelRPM));
}

} // namespace racing
