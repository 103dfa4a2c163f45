#pragma once
// The race camera on the local player's car: a chase view that follows behind with damped yaw and
// height (facing the car's front while it reverses at speed, widening its view with speed, sliding
// sideways while steering) and a helmet view from the driver's seat. The switch key and the race
// interface's "Camera Switch Button" toggle between them.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/input/Input.h"

namespace engine {
class Camera;
class GameObject;
class Rigidbody;
class Transform;
} // namespace engine

namespace racing {

class Mako_CarCamera final : public engine::Component {
public:
    enum class CameraType { CarCamera = 0, HelmetCamera = 1 };

    engine::KeyCode cameraSwitchKey = engine::KeyCode::C;
    bool mobile = false;           // on-screen controls exist ("Car Input"); set at start
    bool findCameraButton = false; // hook the on-screen camera button; set with `mobile`
    CameraType cameraType = CameraType::CarCamera;
    engine::Ref<engine::Camera> carCamera, helmetCamera;
    engine::Ref<engine::Transform> car;
    // Shown only in the helmet view; entry 2 becomes "Player Arrow" at start, shown only in the chase
    // view. Missing entries are skipped.
    std::vector<engine::Ref<engine::GameObject>> interiorCameraComponents;
    float distance = 7.5f, height = 2.6f;
    float rotationDamping = 3.f, heightDamping = 2.f; // per second
    float zoomRatio = 0.5f, DefaultFOV = 60.f;
    engine::Vector3 rotationVector; // y: the yaw the chase view aims for
    engine::Vector3 position;
    engine::Ref<engine::Rigidbody> carBody;
    float max = 0.6f; // sideways pivot offset while steering
    float value = 0;
    float minPivotMoveSpeed = 1.f, maxPivotMoveSpeed = 4.f, pivotMoveSpeed = 1.f;
    engine::Vector3 targetPivotPosition;
    std::string gameMode; // not used
    engine::Ref<engine::Transform> lobbyPlayer; // the rig's parent in the chase view (none: the scene)

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void CycleCamera();

    // Follows `car` from now on (its body, and its "Helmet Camera" when the rig has none), starting
    // behind it.
    void Follow(engine::Transform* car);

private:
    float Axis(const char* name) const;
    void ShowView();
    void Snap();
    bool hooked_ = false;
};

} // namespace racing
