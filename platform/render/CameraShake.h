#pragma once
// Shakes the camera it sits on by its trauma (0..1): hard knocks add stress, the shake grows with
// the square of the trauma and dies down by itself. Added after whatever moves the camera, so it
// shakes the pose that mover set this frame; the offset is taken back before the next frame's updates.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class CameraShake final : public Component {
public:
    float MaxAngle = 4.f;      // degrees of yaw, pitch and roll at full trauma
    float MaxOffset = 0.25f;   // metres at full trauma
    float Frequency = 16.f;    // wobbles a second
    float DecayPerSecond = 1.1f;

    // trauma = clamp(trauma + amount, 0, 1); an amount that is not a number is ignored.
    void AddStress(float amount);
    float trauma() const { return trauma_; }
    // The pose offset applied this frame (for tests).
    Vector3 offset() const { return offset_; }

    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    float trauma_ = 0.f;
    float time_ = 0.f;
    Vector3 offset_;
    Vector3 angles_;
    void TakeBack();
};

} // namespace engine
