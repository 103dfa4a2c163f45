/*
 * Copies a car's pose between its transform and the session, in a direction set by who drives it.
 * The local car's pose is handed over on each update; another player's car is placed from the
 * session's interpolated pose.
 */
#include "platform/net/NetworkTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

void NetworkTransform::Start() {
    // Applies or sends a pose at start instead of waiting for the first regular update.
    Update();
}

void NetworkTransform::Update() {
    auto* id = GetComponent<NetworkIdentity>();
    NetSession* s = id ? id->session() : nullptr;
    if (!s) return;
    Transform* t = transform();
    auto* body = GetComponent<Rigidbody>();
    if (s->IsLocal(id->netId)) {
        NetPose p;
        const Vector3 pos = t->position();
        const Quaternion rot = t->rotation();
        const Vector3 vel = body ? body->velocity : Vector3{};
        p.position[0] = pos.x, p.position[1] = pos.y, p.position[2] = pos.z;
        p.rotation[0] = rot.x, p.rotation[1] = rot.y, p.rotation[2] = rot.z, p.rotation[3] = rot.w;
        p.velocity[0] = vel.x, p.velocity[1] = vel.y, p.velocity[2] = vel.z;
        s->SetPose(id->netId, p);
        return;
    }
    // Reached only for cars driven elsewhere, so the local car's body stays under physics control.
    // The flag limits the switch to one time.
    if (!remoteSetUp_) {
        remoteSetUp_ = true;
        if (body) body->isKinematic = true; // the owner's physics moves it, not ours
    }
    NetPose p;
    // With no pose to show, the car stays where it is.
    if (!s->InterpolatedPose(id->netId, interpolationDelay, p)) return;
    t->SetPosition({p.position[0], p.position[1], p.position[2]});
    t->SetRotation(Quaternion{p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]});
}

} // namespace engine
