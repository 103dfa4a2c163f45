#pragma once
// A working machine as the farm manager sees it, recording what it was asked to do.
#include "farm/gameplay/JobMachine.h"

namespace farm::testing {

class FakeMachine final : public JobMachine {
public:
    engine::Ref<engine::GameObject> effects, tag, trail;
    int trailsStarted = 0;
    float trailOffset = 0;
    int detached = 0;
    int cleared = 0;
    int filled = 0;
    bool selected = false;

    engine::GameObject* EffectsObject() const override { return effects.get(); }
    engine::GameObject* TagObject() const override { return tag.get(); }
    engine::GameObject* CurrentTrailObject() const override { return trail.get(); }
    void InstantiatingNewTrail(float zpos) override {
        ++trailsStarted;
        trailOffset = zpos;
        trail = gameObject()->world().CreateGameObject("Trail");
    }
    void DestroyCurrentTrail() override {
        if (trail) engine::Destroy(trail.get());
    }
    void ClearJobProgress() override { ++cleared; }
    void DetachMachine() override { ++detached; }
    void FillCrop() override { ++filled; }
    void SetSelected(bool on) override { selected = on; }
    float CameraDistance() const override { return 10; }
    float CameraHeight() const override { return 4; }

    // Onto a machine of the farm scene, in place of its own MachineJob: its "Effects" and "Tag"
    // children.
    static FakeMachine* On(engine::GameObject* machine) {
        if (auto* real = machine->GetComponent<JobMachine>()) {
            engine::Destroy(real);
            machine->world().Step(0.f); // gone at the end of this frame
        }
        auto* m = machine->AddComponent<FakeMachine>();
        if (auto* e = machine->transform()->Find("Effects")) m->effects = e->gameObject();
        if (auto* t = machine->transform()->Find("Tag")) m->tag = t->gameObject();
        return m;
    }
};

} // namespace farm::testing
