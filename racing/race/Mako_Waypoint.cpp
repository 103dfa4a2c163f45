#include "racing/race/Mako_Waypoint.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "racing/race/Mako_SceneManager.h"

namespace racing {

void Mako_Waypoint::Awake() {
    if (engine::Transform* parent = transform()->parent())
        sceneManager = parent->gameObject()->GetComponent<Mako_SceneManager>();
}

void Mako_Waypoint::OnTriggerEnter(engine::Collider* other) {
    Mako_SceneManager* manager = sceneManager.get();
    if (!manager || !other) return;
    // A car's colliders belong to the car's body; a collider with no body (a prop, a fallen part) is
    // no racer and reports nothing.
    engine::Rigidbody* body = other->attachedRigidbody();
    if (!body) return;
    manager->ReportPassed(body->gameObject()->name, waypointNumber);
}

} // namespace racing
