#pragma once
// The world's physics: owns the Bullet world, mirrors bodies and colliders into it before each
// fixed step, writes poses back after it and delivers trigger and collision events. Bodies and
// colliders add it to their world themselves (World::GetOrAddSystem<PhysicsWorld>()).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/World.h"
#include "platform/physics/Physics.h"

namespace engine {

class Collider;
class Joint;
class RaycastVehicle;
class Rigidbody;

class PhysicsWorld final : public WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void OnFixedStep(float dt) override;
    void OnPresentBegin() override;
    void OnPresentEnd() override;

    // Layer collision matrix; out-of-range layers are refused with a log line.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction query);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                       QueryTriggerInteraction query);
    void RaycastFan(Vector3 origin, std::span<FanRay> rays, int layerMask, QueryTriggerInteraction query);
    std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask,
                                         QueryTriggerInteraction query);

    // Colliders and kinematic bodies to their Transforms now, as at the start of a step.
    void SyncTransforms();

    struct Stats {
        int bodies = 0;
        int colliders = 0;
        int overlappingPairs = 0; // trigger and collision pairs being tracked
        // Times a static collider was looked at in a step; one is looked at only when a transform
        // it hangs on moved or one of its settings changed (mesh colliders: at every step).
        std::uint64_t staticColliderSyncs = 0;
    };
    Stats stats() const;

    // --- used by the physics components
    void Add(Rigidbody* rb);
    void Remove(Rigidbody* rb);
    void Add(Collider* c);
    void Remove(Collider* c);
    void SettingsChanged(Collider* c);
    void Add(Joint* j);
    void Remove(Joint* j);
    void Add(RaycastVehicle* v);
    void Remove(RaycastVehicle* v);
    // Pose of a simulated body (object frame); false when it is not simulated.
    bool BodyPose(const Rigidbody* rb, Vector3& position, Quaternion& rotation) const;
    void TeleportBody(Rigidbody* rb, Vector3 position, Quaternion rotation);
    bool IsSleeping(const Rigidbody* rb) const;
    Vector3 PointVelocity(const Rigidbody* rb, Vector3 worldPoint) const;
    bool ColliderBounds(const Collider* c, Bounds& out) const;
    Rigidbody* OwnerOf(const Collider* c) const;
    float HingeAngle(const Joint* j) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
