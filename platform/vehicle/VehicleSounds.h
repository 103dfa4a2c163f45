#pragma once
// A vehicle's engine note (pitch and volume follow the engine), gear change and horn, on the
// vehicle's own sound sources. Set up, played and updated only while "Sounds" is 0.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class AudioSource;
class VehicleController;

class VehicleSounds : public Component {
public:
    Ref<AudioSource> engineSound; // looped while the sounds are on
    Ref<AudioSource> gearSound;   // played at each gear change
    Ref<AudioSource> hornSound;   // held while the horn is
    float idlePitch = 0.7f;
    float maxPitch = 1.8f;
    float idleVolume = 0.35f;
    float fullVolume = 1.f;
    // The controller whose engine this is; the one on this object when unset.
    Ref<VehicleController> vehicle;

    // --- state, read
    bool soundsOn = false; // "Sounds" was 0 when the sounds were last set up
    float enginePitch = 0;
    float engineVolume = 0;
    bool horn = false;

    // Reads "Sounds" again and starts or silences the sources accordingly.
    void Refresh();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Silence();
    int lastGearChanges_ = 0;
    bool started_ = false;
};

} // namespace engine
