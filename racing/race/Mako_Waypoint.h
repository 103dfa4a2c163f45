#pragma once
// A waypoint trigger of the circuit: tells the race scene manager which racer passed it.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace racing {

class Mako_SceneManager;

class Mako_Waypoint final : public engine::Component {
public:
    engine::Ref<Mako_SceneManager> sceneManager;
    int waypointNumber = 0; // 1-based along the circuit

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
};

} // namespace racing
