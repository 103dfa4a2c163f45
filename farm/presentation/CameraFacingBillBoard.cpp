/*
 * Copies the camera's direction instead of aiming at its position, so billboards sharing a camera
 * stay parallel.
 */
#include "farm/presentation/CameraFacingBillBoard.h"

namespace farm {

void CameraFacingBillBoard::Start() {
    if (!m_Camera) m_Camera = engine::Camera::MainIn(gameObject()->world());
}

void CameraFacingBillBoard::LateUpdate() {
    // Retries while no camera is found; turning starts next frame.
    if (!m_Camera) {
        m_Camera = engine::Camera::MainIn(gameObject()->world());
        return;
    }
    engine::Transform* cam = m_Camera->transform();
    transform()->LookAt(transform()->position() + cam->forward(), cam->up());
}

} // namespace farm
