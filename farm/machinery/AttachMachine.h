#pragma once
// The attach zone at the back of a tractor: driving it against an owned machine hitches the machine
// behind the tractor (a fixed joint to the tractor's body), brakes the tractor for a moment and
// moves the chase camera out to the machine's distance.
#include "farm/gameplay/HudNotice.h"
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
    // Confirms each hitch on screen: the text with "{machine}" replaced by the machine's name.
    Ref<HudNotice> AttachedNotice;
    std::string AttachedText = "{machine} attached";

    void Awake() override;
    // Hitches again the machine that hung on this tractor when the game was left.
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // Hitches `machine` behind this zone's tractor; false (and nothing changed) when it cannot be.
    bool Attach(MachineJob& machine);
    void ZoomOutCam(MachineJob* machine);
    void DoneAttaching();
    engine::Routine DecreaseSpeed();

private:
    bool HitchPosition(MachineJob& machine, engine::Vector3& hitch) const;
    // The machine behind the tractor on its joint, the camera going out to it.
    void Hitch(MachineJob& machine, engine::Vector3 hitch);
};

} // namespace farm
