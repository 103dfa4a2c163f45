/*
 * Drives the race camera in its chase and helmet views. Follow picks the car, finds its body and
 * helmet camera and snaps the rig behind it. From then on Update keeps the right cameras and
 * objects switched on, FixedUpdate works out the yaw to aim for and the field of view, and
 * LateUpdate eases the rig towards that yaw and slides the camera sideways. The last two do
 * nothing in the helmet view, and all three wait until there is a car.
 */
#include "racing/race/Mako_CarCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/TouchControls.h"

namespace racing {

using engine::Vector3;

namespace {
constexpr const char* kCarInput = "Car Input";
constexpr const char* kPlayerArrow = "Player Arrow";
constexpr const char* kCameraButton = "Camera Switch Button";
constexpr const char* kHelmetCamera = "Helmet Camera";
constexpr size_t kArrowEntry = 2;
constexpr float kWidestView = 150;

// Needed before a clamp, because std::clamp hands a NaN straight through.
float Finite(float v) { return std::isfinite(v) ? v : 0.f; }
} // namespace

void Mako_CarCamera::Start() {
    engine::World& w = gameObject()->world();
    if (w.Find(kCarInput)) mobile = findCameraButton = true;
    // Entry 2 is the player arrow only in a list that has one; a list of one or two keeps its entries.
    if (interiorCameraComponents.size() > kArrowEntry)
        interiorCameraComponents[kArrowEntry] = engine::Ref<engine::GameObject>(w.Find(kPlayerArrow));
    // The hooked_ flag prevents a second listener, which would switch the view twice on one press
    // and so appear to do nothing.
    if (findCameraButton && !hooked_)
        if (engine::GameObject* b = w.Find(kCameraButton))
            if (auto* button = b->GetComponent<engine::Button>()) {
                // The listener holds a Ref instead of a bare pointer, so a press after the camera
                // is gone finds null and is ignored.
                engine::Ref<Mako_CarCamera> self(this);
                button->onClick.AddListener([self] {
                    if (Mako_CarCamera* c = self.get()) c->CycleCamera();
                });
                hooked_ = true;
            }
    // An assigned car wins over the rig's parent. With neither, the camera stays idle until Follow
    // is called.
    if (engine::Transform* target = car ? car.get() : transform()->parent()) Follow(target);
}

void Mako_CarCamera::Follow(engine::Transform* t) {
    // This has to run before car is overwritten, as it compares the new target with the old one to
    // decide whether the body must be looked up again.
    if (t != car.get() || !carBody) carBody = t ? t->gameObject()->GetComponent<engine::Rigidbody>() : nullptr;
    car = t;
    if (t && !helmetCamera)
        for (engine::Camera* c : t->gameObject()->GetComponentsInChildren<engine::Camera>(true))
            if (c->gameObject()->name == kHelmetCamera) helmetCamera = c;
    if (t) Snap();
}

// Skips all damping. For a car at the origin facing along z, the default distance and height put
// the rig at (0, 2.6, -7.5). The target yaw is set too, so a LateUpdate that comes before the
// first physics step does not swing the view away.
void Mako_CarCamera::Snap() {
    engine::Transform* c = car.get();
    if (!c) return;
    rotationVector.y = c->eulerAngles().y;
    const float yaw = rotationVector.y;
    const Vector3 back = engine::Quaternion::Euler(0, yaw, 0) * Vector3::forward() * distance;
    transform()->SetPosition(c->position() - back + Vector3{0, height, 0});
    transform()->LookAt(c->position());
}

// Touch controls are used only if mobile is set and they exist; otherwise the normal input axis is
// read. For touch, any name but "Horizontal" means the vertical axis.
float Mako_CarCamera::Axis(const char* name) const {
    if (mobile)
        if (auto* touch = gameObject()->world().FindObjectOfType<engine::TouchControls>())
            return std::string(name) == "Horizontal" ? touch->horizontal() : touch->vertical();
    return engine::Input::GetAxis(name);
}

// Without a car only the choice is stored; Update shows it once there is one.
void Mako_CarCamera::CycleCamera() {
    cameraType = cameraType == CameraType::CarCamera ? CameraType::HelmetCamera : CameraType::CarCamera;
    if (car) ShowView();
}

void Mako_CarCamera::ShowView() {
    const bool helmet = cameraType == CameraType::HelmetCamera;
    if (engine::Camera* c = carCamera.get()) c->SetEnabled(!helmet);
    if (engine::Camera* c = helmetCamera.get()) c->SetEnabled(helmet);
    // In the helmet view the rig hangs on the car and moves with it. The comparison avoids setting
    // the same parent again on every frame, since Update calls this constantly.
    engine::Transform* parent = helmet ? car.get() : lobbyPlayer.get();
    if (transform()->parent() != parent) transform()->SetParent(parent, true);
    for (size_t i = 0; i < interiorCameraComponents.size(); ++i)
        if (engine::GameObject* go = interiorCameraComponents[i].get())
            go->SetActive(i == kArrowEntry ? !helmet : helmet);
}

void Mako_CarCamera::Update() {
    if (!car) return;
    if (engine::Input::GetKeyDown(cameraSwitchKey)) CycleCamera();
    else ShowView();
}

void Mako_CarCamera::FixedUpdate() {
    engine::Transform* c = car.get();
    if (!c || cameraType != CameraType::CarCamera) return;
    const engine::Rigidbody* body = carBody.get();
    const Vector3 velocity = body ? body->velocity : Vector3{};
    const Vector3 local = c->InverseTransformDirection(velocity);
    // Backing away fast with full reverse: look at the car from the front.
    const bool reversing = local.z < -0.5f && Axis("Vertical") == -1.f;
    // The half turn puts the rig in front of the car. LateUpdate closes the gap with LerpAngle,
    // which takes the short way round: from 350 to 10 degrees it moves through 20, not 340.
    rotationVector.y = c->eulerAngles().y + (reversing ? 180.f : 0.f);
    // At speed 40 with a 0.02 s step and the defaults, this gives 60 + 40 * 0.5 * 0.02 = 60.4.
    if (engine::Camera* cam = carCamera.get())
        // Kept a lens: a body flung out by a collision must not turn the view inside out.
        cam->fieldOfView = std::clamp(DefaultFOV + Finite(velocity.magnitude() * zoomRatio * gameObject()->world().time.deltaTime),
                                      1.f, kWidestView);
}

void Mako_CarCamera::LateUpdate() {
    engine::Transform* c = car.get();
    if (!c || cameraType != CameraType::CarCamera) return;
    const float dt = gameObject()->world().time.deltaTime;
    engine::Transform* rig = transform();
    // The rig stays locked to the car's position; only its yaw and height are damped, so the car holds
    // its place on screen whatever the frame rate or physics step.
    const float yaw = engine::Mathf::LerpAngle(rig->eulerAngles().y, rotationVector.y, rotationDamping * dt);
    const float y = engine::Mathf::Lerp(rig->position().y, c->position().y + height, heightDamping * dt);
    position = c->position() - engine::Quaternion::Euler(0, yaw, 0) * Vector3::forward() * distance;
    position.y = y;
    // The position must be set first, as LookAt aims from wherever the rig stands.
    rig->SetPosition(position);
    rig->LookAt(c->position());

    const float steer = Axis("Horizontal");
    // Steering right aims the pivot at -max, steering left at +max, both at the slow minimum
    // speed. After release the speed climbs towards the maximum, from 1 to 1.06 in a 0.02 s frame,
    // so the return to the centre gathers pace.
    if (steer > 0) {
        value = -max;
        pivotMoveSpeed = minPivotMoveSpeed;
    } else if (steer < 0) {
        value = max;
        pivotMoveSpeed = minPivotMoveSpeed;
    } else {
        value = 0;
        pivotMoveSpeed += (maxPivotMoveSpeed - pivotMoveSpeed) * engine::Mathf::Clamp01(dt);
    }
    // Clamp01 keeps a long frame from overshooting the target.
    targetPivotPosition.x += (value - targetPivotPosition.x) * engine::Mathf::Clamp01(pivotMoveSpeed * dt);
    if (engine::Camera* cam = carCamera.get()) cam->transform()->localPosition = targetPivotPosition;
}

} // namespace racing
