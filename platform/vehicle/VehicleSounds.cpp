/*
 * Maps the controller's engine state to pitch and volume each frame, and plays the shift and horn
 * sounds. Refresh rereads the setting and starts or silences the sources; Update does nothing
 * while the result is off. OnDisable stops the sources, so enabling again goes back through
 * Refresh.
 */
#include "platform/vehicle/VehicleSounds.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehiclePrefs.h"

namespace engine {

void VehicleSounds::Silence() {
    horn = false;
    for (AudioSource* s : {engineSound.get(), gearSound.get(), hornSound.get()})
        if (s) s->Stop();
}

void VehicleSounds::Refresh() {
    soundsOn = VehicleKeys::SoundEffectsOn();
    if (!vehicle) vehicle = GetComponent<VehicleController>();
    // Takes the current count, so shifts made before this do not sound at the next Update.
    if (VehicleController* v = vehicle.get()) lastGearChanges_ = v->gearChanges;
    if (!soundsOn) {
        // Sources that play on their own when they wake are stopped too.
        Silence();
        enginePitch = engineVolume = 0;
        return;
    }
    if (AudioSource* e = engineSound.get()) {
        e->loop = true;
        if (!e->isPlaying()) e->Play();
    }
}

void VehicleSounds::Start() {
    started_ = true;
    Refresh();
}

void VehicleSounds::OnEnable() {
    // The first enable comes before Start, which does the first setup itself.
    if (started_) Refresh();
}

void VehicleSounds::OnDisable() { Silence(); }

void VehicleSounds::Update() {
    if (!soundsOn) return;
    VehicleController* v = vehicle.get();
    if (!v) return;
    float span = std::max(v->maxEngineRPM - v->minEngineRPM, 1.f);
    float share = std::clamp((v->engineRPM - v->minEngineRPM) / span, 0.f, 1.f);
    // With the default settings 1700 rpm is halfway and gives a pitch of 1.25.
    enginePitch = idlePitch + (maxPitch - idlePitch) * share;
    engineVolume = idleVolume + (fullVolume - idleVolume) * std::clamp(v->throttleInput, 0.f, 1.f);
    if (AudioSource* e = engineSound.get()) {
        e->pitch = enginePitch;
        e->volume = engineVolume;
    }
    if (v->gearChanges != lastGearChanges_)
        if (AudioSource* g = gearSound.get()) g->Play();
    lastGearChanges_ = v->gearChanges;
    bool honk = v->enabled() && (Input::GetButton("Horn") || (v->controls && v->controls->horn()));
    if (AudioSource* h = hornSound.get()) {
        // Testing isPlaying keeps a held horn from restarting each frame; Stop is called only on
        // the frame of release.
        if (honk && !h->isPlaying()) {
            h->loop = true;
            h->Play();
        } else if (!honk && horn) {
            h->Stop();
        }
    }
    horn = honk;
}

} // namespace engine
