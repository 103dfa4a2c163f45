#pragma once
// The attach zone at the back of a tractor: driving it against an owned machine hitches the machine
// behind the tractor (a fixed joint to the tractor's body), brakes the tractor for a moment and
// moves the chase camera out to the machine's distance.
#include "farm/gameplay/GameManager.h"
#include "farm/machinery/MachineJob.h"
#include "farm/machinery/MachineRules.h"
#include "platform/engine/Engine.h"

namespace engine {
class AudioSource;
class Collider;
class VehicleCamera;
} // namespace engine

namespace farm {

class AttachMachine final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    float startTime = 0;
    float journeyLength = 3;
    Ref<engine::VehicleCamera> vehicleCam;
    Ref<MachineJob> Machine;
    float CameraStartingDistance = 0;
    float CameraStartingHeight = 0;
    Ref<GameManager> GM;
    Ref<engine::AudioSource> AttachSound;
    // The designers' numbers (data/machinery.json).
    AttachRules Rules;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // Hitches `machine` behind this zone's tractor; false (and nothing changed) when it cannot be.
    bool Attach(MachineJob& machine);
    void ZoomOutCam(MachineJob* machine);
    void DoneAttaching();
    engine::Routine DecreaseSpeed();
};

} // namespace farm
