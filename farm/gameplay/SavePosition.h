#pragma once
// Keeps a parked machine's (or the harvester's) place in the saved game: every 20 s, when it is
// shown again and when it is sent home, so the next farm start puts it back where it was left,
// facing the same way.
#include <string>

#include "platform/engine/Engine.h"

namespace farm {

class GameManager;

class SavePosition final : public engine::Component {
public:
    // Home: where the object stands when nothing is stored and where a rescue sends it.
    engine::Ref<engine::Transform> StartingPos;
    // Suffix of the object's six keys ("Xpos" + ObjectName, ...).
    std::string ObjectName;
    // The harvester drives itself: it is always restored, and sent home by place alone.
    bool IsHarvestor = false;
    // Found in the scene when unset.
    engine::Ref<GameManager> GM;
    float SaveInterval = 20;

    void OnEnable() override;
    void Start() override;

    // Stores the place now and restarts the saving cycle (one cycle, however often it is called).
    void SavePos();
    // Home, standing still, parked colliders; then stored.
    void ResetPos();

    // Where the object is put when its keys are absent.
    engine::Vector3 HomePosition() const;
    engine::Vector3 HomeEulerAngles() const;

private:
    // Hangs behind the tractor now, or will at this farm start ("MachineAttached" names it).
    bool HangsOnTractor() const;
    void StopMoving() const;
};

} // namespace farm
