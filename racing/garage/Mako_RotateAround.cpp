/*
 * Keeps a yaw and a pitch and places the camera from them on a sphere around the target. Pointer
 * events do not move the view; they switch the shared isDrag flag, and LateUpdate reads it each
 * frame to choose between following the pointer and the idle turn. After a swipe a repeating timer
 * clears the flag, while a tap clears it directly. Start must run first, since it takes the angles
 * from the scene and hooks the drag area.
 */
#include "racing/garage/Mako_RotateAround.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/PointerHandler.h"

namespace racing {

namespace {
constexpr float kTapPixels = 5;        // less than this in x or in y is a tap
constexpr float kCountEvery = 0.02f;   // seconds between counting steps after a swipe
constexpr float kSettleAfter = 0.01f;  // counted time that ends the drag
constexpr float kMouseRate = 0.02f, kTouchRate = 0.008f;

engine::Vector2 PointerNow() {
    return engine::Input::touchCount() > 0 ? engine::Input::GetTouch(0).position : engine::Input::mousePosition();
}
} // namespace

// isDrag is static and may still be set by an earlier camera, so it is cleared here. The pitch is
// made signed to suit the limits: 350 becomes -10.
void Mako_RotateAround::Start() {
    isDrag = false;
    const engine::Vector3 e = transform()->eulerAngles();
    x = e.y;
    y = e.x > 180 ? e.x - 360 : e.x; // a view tilted up reads as a small negative pitch, not near 360
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->constraints = body->constraints | engine::RigidbodyConstraints::FreezeRotation;
    if (engine::PointerHandler* area = dragArea.get()) {
        // The listeners hold a reference and test it on each event, so an event that arrives after
        // the camera is gone does nothing.
        engine::Ref<Mako_RotateAround> self(this);
        area->onPointerDown.AddListener([self](const engine::PointerEventData& d) {
            if (Mako_RotateAround* r = self.get()) r->OnPointerDown(d);
        });
        area->onDrag.AddListener([self](const engine::PointerEventData& d) {
            if (Mako_RotateAround* r = self.get()) r->OnDrag(d);
        });
        area->onPointerUp.AddListener([self](const engine::PointerEventData& d) {
            if (Mako_RotateAround* r = self.get()) r->OnPointerUp(d);
        });
    }
    Place();
}

// Steps back by distance along the view's own axis, then moves to the target. With both angles 0
// and a distance of 10, the camera sits at z -10 from it; without a target it uses the origin.
void Mako_RotateAround::Place() {
    rotation = engine::Quaternion::Euler(y, x, 0);
    const engine::Transform* t = target.get();
    position = rotation * engine::Vector3{0, 0, -distance} + (t ? t->position() : engine::Vector3{});
    transform()->SetPositionAndRotation(position, rotation);
}

void Mako_RotateAround::Update() {
    if (engine::Input::touchCount() >= 2) isDrag = false; // a pinch is not an orbit
}

void Mako_RotateAround::LateUpdate() {
    if (!target) return;
    const float dt = gameObject()->world().time.deltaTime;
    const bool touching = engine::Input::touchCount() > 0;
    const engine::Vector2 touch = touching ? engine::Input::GetTouch(0).position : engine::Vector2{};
    if (isDrag) {
        if (touching) {
            // The first frame of a touch has no earlier position to compare with, so it counts as
            // no movement; otherwise the view would jump.
            const engine::Vector2 moved = touchSeen_ ? touch - lastTouch_ : engine::Vector2{};
            x += moved.x * xSpeed * kTouchRate;
            y += moved.y * ySpeed * -kTouchRate;
        } else {
            x += engine::Input::GetAxis("Mouse X") * xSpeed * kMouseRate;
            y -= engine::Input::GetAxis("Mouse Y") * ySpeed * kMouseRate;
        }
    } else {
        // With the default speeds this is 1.6 * 250 * 0.02 = 8 degrees a second, a full turn in 45
        // seconds.
        x += rotationSpeed * dt * xSpeed * kMouseRate;
    }
    lastTouch_ = touch;
    touchSeen_ = touching;
    if (!std::isfinite(x)) x = 0;
    x = std::fmod(x, 360.f); // a showroom left turning for hours keeps its precision
    y = ClampAngle(std::isfinite(y) ? y : yMinLimit, yMinLimit, yMaxLimit);
    Place();
}

// Corrects by one turn at most before clamping: with limits 5 and 40, 370 becomes 10 and stays,
// while 300 becomes 40.
float Mako_RotateAround::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return engine::Mathf::Clamp(angle, min, max);
}

void Mako_RotateAround::OnPointerDown(const engine::PointerEventData&) {
    if (engine::Input::touchCount() >= 2) {
        isDrag = false;
        return;
    }
    mouseDownPosition = PointerNow();
    isMousePressed = true;
}

void Mako_RotateAround::OnDrag(const engine::PointerEventData&) {
    if (engine::Input::touchCount() >= 2) {
        isDrag = false;
        return;
    }
    // A new drag may start while the last swipe is still being counted; that timer would end it
    // midway.
    CancelInvoke(&Mako_RotateAround::StartCounting);
    counter = 0;
    isDrag = true;
}

void Mako_RotateAround::OnPointerUp(const engine::PointerEventData& e) {
    isMousePressed = false;
    mouseUpPosition = e.position;
    xMouseMoved = std::fabs(mouseUpPosition.x - mouseDownPosition.x);
    yMouseMoved = std::fabs(mouseUpPosition.y - mouseDownPosition.y);
    // Both distances must reach the threshold: 30 pixels across and 2 down still counts as a tap.
    if (xMouseMoved >= kTapPixels && yMouseMoved >= kTapPixels) {
        CancelInvoke(&Mako_RotateAround::StartCounting);
        InvokeRepeating(&Mako_RotateAround::StartCounting, kCountEvery, kCountEvery);
    } else {
        isDrag = false;
    }
}

void Mako_RotateAround::StartCounting() {
    // Adds the frame's time, not the timer's interval: at 0.016 the first step ends the drag, at
    // 0.004 the third does.
    counter += gameObject()->world().time.deltaTime;
    if (counter > kSettleAfter) {
        isDrag = false;
        CancelInvoke(&Mako_RotateAround::StartCounting); // its work is done
    }
}

} // namespace racing
