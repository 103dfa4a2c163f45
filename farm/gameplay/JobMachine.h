#pragma once
// What the farm manager asks of a working machine. MachineJob (machinery) provides it; the manager
// only knows the machines as scene objects carrying one.
#include "platform/engine/Engine.h"

namespace farm {

class JobMachine : public engine::Component {
public:
    // The working effects, shown while the job runs; may be null.
    virtual engine::GameObject* EffectsObject() const = 0;
    // The label object: child 0 reads "Owned", child 1 the seeder's load; may be null.
    virtual engine::GameObject* TagObject() const = 0;
    // The track of the current job, or null.
    virtual engine::GameObject* CurrentTrailObject() const = 0;
    virtual void InstantiatingNewTrail(float zpos) = 0;
    virtual void DestroyCurrentTrail() = 0;
    // No job set up on this machine any more (the harvester also stops harvesting).
    virtual void ClearJobProgress() = 0;
    virtual void DetachMachine() = 0;
    // Shows the load "CropInSeeder" names (the seeder; others show nothing).
    virtual void FillCrop() = 0;
    // Whether this machine does the job of the vehicle being driven: only a selected machine
    // starts a job at a field.
    virtual void SetSelected(bool selected) = 0;
    // The follow camera's distance and height while this machine is behind the tractor.
    virtual float CameraDistance() const = 0;
    virtual float CameraHeight() const = 0;
};

} // namespace farm
