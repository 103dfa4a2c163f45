#include "platform/vehicle/VehicleSounds.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehiclePrefs.h"

namespace engine {

void VehicleSounds::Refresh() {
    bool was = soundsOn;
    soundsOn = ReadVehiclePref(VehicleKeys::Sounds, 0) == 0;
    if (!vehicle) vehicle = GetComponent<VehicleController>();
    if (VehicleController* v = vehicle.get()) lastGearChanges_ = v->gearChanges;
    if (was && !soundsOn) {
        horn = false;
        enginePitch = engineVolume = 0;
        if (output) {
            output->StopEngine();
            output->SetHorn(false);
        }
    }
}

void VehicleSounds::Start() {
    started_ = true;
    Refresh();
}

void VehicleSounds::OnEnable() {
    if (started_) Refresh();
}

void VehicleSounds::OnDisable() {
    if (output && soundsOn) {
        output->StopEngine();
        output->SetHorn(false);
    }
    horn = false;
}

void VehicleSounds::Update() {
    if (!soundsOn) return;
    VehicleController* v = vehicle.get();
    if (!v) return;
    float span = std::max(v->maxEngineRPM - v->minEngineRPM, 1.f);
    float share = std::clamp((v->engineRPM - v->minEngineRPM) / span, 0.f, 1.f);
    enginePitch = idlePitch + (maxPitch - idlePitch) * share;
    engineVolume = idleVolume + (fullVolume - idleVolume) * std::clamp(v->throttleInput, 0.f, 1.f);
    bool honk = v->enabled() && (Input::GetButton("Horn") || (v->controls && v->controls->horn()));
    if (output) {
        output->SetEngine(enginePitch, engineVolume);
        if (v->gearChanges != lastGearChanges_) output->PlayGearChange();
        if (honk != horn) output->SetHorn(honk);
    }
    if (v->gearChanges != lastGearChanges_) ++gearChangesPlayed;
    lastGearChanges_ = v->gearChanges;
    horn = honk;
}

} // namespace engine
