#pragma once
// Sets a vehicle that has come to rest on its roof or side back on its wheels where it stands, once
// it has lain there for a few seconds (of game time): no rescue needed for a tipped tractor.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class Rigidbody;

class SelfRighting : public Component {
public:
    float seconds = 3;          // lying still this long before it is righted
    float tippedUpBelow = 0.5f; // its up axis against the world's: below this it lies on roof or side
    float restingSpeed = 0.5f;  // m/s: slower than this counts as lying still
    float lift = 1.f;           // metres above where it lay, so the wheels drop onto the ground

    // Seconds it has lain tipped and still so far (0 while upright or moving).
    float tippedFor() const { return tippedFor_; }
    // Puts it upright at once: same place on the ground, same heading.
    void Right();

    void Awake() override;
    void FixedUpdate() override;

private:
    Ref<Rigidbody> body_;
    float tippedFor_ = 0;
};

} // namespace engine
