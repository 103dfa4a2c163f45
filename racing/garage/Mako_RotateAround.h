#pragma once
// The garage's orbit camera: circles the car on show slowly by itself, and follows the pointer while
// the player drags across the showroom (a drag area's press, drag and release), within its pitch
// limits. A short tap ends a drag at once; after a swipe the view settles one counting step later.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/ProcessState.h"

namespace engine {
class PointerHandler;
class Transform;
struct PointerEventData;
} // namespace engine

namespace racing {

class Mako_RotateAround final : public engine::Component {
public:
    engine::Ref<engine::Transform> target; // the car on show (its stand's centre)
    float distance = 10;
    float xSpeed = 250, ySpeed = 120;
    float yMinLimit = 5, yMaxLimit = 40;
    float rotationSpeed = 1.6f; // the idle turn
    float x = 0, y = 0;         // yaw and pitch, degrees
    float xx = 0, yy = 0;       // not used
    engine::Vector3 position;
    engine::Quaternion rotation;
    float counter = 0;
    engine::Vector2 mouseUpPosition, mouseDownPosition;
    float xMouseMoved = 0, yMouseMoved = 0;
    // The interface rectangle whose drags turn the view; hooked at set-up.
    engine::Ref<engine::PointerHandler> dragArea;

    // One pair for every orbit camera.
    static inline bool isDrag = false;
    static inline bool isMousePressed = false;
    static void ResetStatics() {
        isDrag = false;
        isMousePressed = false;
    }
    static inline const bool registered_ = engine::ProcessState::Register("Mako_RotateAround", &ResetStatics);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Interface events.
    void OnPointerDown(const engine::PointerEventData& e);
    void OnDrag(const engine::PointerEventData& e);
    void OnPointerUp(const engine::PointerEventData& e);

    static float ClampAngle(float angle, float min, float max);
    void StartCounting();

private:
    void Place();
    engine::Vector2 lastTouch_;
    bool touchSeen_ = false;
};

} // namespace racing
