#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Watched.h"
#include "platform/physics/Physics.h"

namespace engine {

namespace physics {
struct ColliderRec;
} // namespace physics

class Mesh;
class PhysicsWorld;
class Rigidbody;

// What a collider's shape is made of, compared at each step to notice changes.
struct ColliderShape {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
    Vector3 center;
    Vector3 size;      // box
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule, end to end
    int direction = 1; // capsule axis: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr;
    std::uint64_t meshVersion = 0;
    bool convex = false;
    bool operator==(const ColliderShape&) const = default;
};

// A shape in the scene. It belongs to the nearest Rigidbody at or above its object; without one it
// is static. A trigger reports overlaps instead of colliding.
class Collider : public Component {
protected:
    // A setting the shape is built from changed: the physics world looks at it at the next step.
    void SettingsChanged();

public:
    Watched<bool, Collider, &Collider::SettingsChanged> isTrigger{this};

    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape (empty at the object's position while not simulated).
    Bounds bounds() const;
    virtual ColliderShape Describe() const = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics::ColliderRec* rec_ = nullptr;
};

} // namespace engine
