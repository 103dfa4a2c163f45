#pragma once
#include <cmath>
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

namespace physics {
struct JointRec;
} // namespace physics

class PhysicsWorld;
class Rigidbody;

// Ties the Rigidbody on this object to `connectedBody` (or to the world when it is null). The
// relative placement is taken when the joint first connects and kept from then on.
class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    // A joint that has to push harder than this (newtons) breaks: it is switched off, `onJointBreak`
    // runs and the component is destroyed.
    float breakForce = INFINITY;
    bool enableCollision = false; // whether the two bodies still collide with each other
    std::function<void(float force)> onJointBreak;

    bool connected() const { return rec_ != nullptr && connectedNow_; }
    // Re-take the relative placement at the next step (after moving a body on purpose).
    void Reconnect() { reconnect_ = true; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    enum class Kind { Fixed, Hinge };
    virtual Kind kind() const = 0;
    PhysicsWorld* physicsWorld() const { return world_; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics::JointRec* rec_ = nullptr;
    bool connectedNow_ = false;
    bool reconnect_ = false;
};

} // namespace engine
