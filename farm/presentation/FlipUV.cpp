/*
 * Ties the camera's mirrored flag to being enabled; disabling clears it, whatever it was before.
 */
#include "farm/presentation/FlipUV.h"

namespace farm {

void FlipUV::OnEnable() {
    if (!_camera) _camera = GetComponent<engine::Camera>();
    if (_camera) _camera->mirrored = true;
}

void FlipUV::OnDisable() {
    if (_camera) _camera->mirrored = false;
}

} // namespace farm
