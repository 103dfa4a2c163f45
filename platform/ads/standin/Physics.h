#pragma once
// Stand-in for platform/physics bodies (no simulation). Delete on merging physics.
#include "platform/engine/Engine.h"

namespace engine {

class Rigidbody final : public Component {
public:
    Vector3 velocity;
    bool isKinematic = false;
    float mass = 1;
};

class BoxCollider final : public Component {
public:
    Vector3 center;
    Vector3 size = Vector3::one();
    bool isTrigger = false;
};

} // namespace engine
