#pragma once
// A vehicle's engine note, gear change and horn. The values are worked out here; an output (the audio
// layer's sources) plays them. Everything is set up, played and updated only while "Sounds" is 0.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class VehicleController;

// Where the sounds go; the audio binding implements it.
class VehicleSoundOutput {
public:
    virtual ~VehicleSoundOutput() = default;
    virtual void SetEngine(float pitch, float volume) = 0;
    virtual void StopEngine() = 0;
    virtual void PlayGearChange() = 0;
    virtual void SetHorn(bool on) = 0;
};

class VehicleSounds : public Component {
public:
    float idlePitch = 0.7f;
    float maxPitch = 1.8f;
    float idleVolume = 0.35f;
    float fullVolume = 1.f;
    std::shared_ptr<VehicleSoundOutput> output;
    // The controller whose engine this is; the one on this object when unset.
    Ref<VehicleController> vehicle;

    // --- state, read
    bool soundsOn = false; // "Sounds" was 0 when the sounds were last set up
    float enginePitch = 0;
    float engineVolume = 0;
    bool horn = false;
    int gearChangesPlayed = 0;

    // Reads "Sounds" again and starts or stops accordingly.
    void Refresh();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    int lastGearChanges_ = 0;
    bool started_ = false;
};

} // namespace engine
