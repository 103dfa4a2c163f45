#include "platform/render/Billboard.h"

#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

namespace engine {

void Billboard::LateUpdate() {
    Camera* cam = Camera::MainIn(gameObject()->world());
    if (!cam) return;
    Transform* t = transform();
    // Facing the camera means pointing forward along the camera's view direction, so the
    // object's front is seen, not its back, and all billboards stay parallel.
    Vector3 fwd = cam->transform()->forward();
    if (lockUpright) {
        fwd.y = 0;
        if (fwd.sqrMagnitude() < 1e-8f) return;
    }
    t->SetRotation(Quaternion::LookRotation(fwd, lockUpright ? Vector3::up() : cam->transform()->up()));
}

} // namespace engine
