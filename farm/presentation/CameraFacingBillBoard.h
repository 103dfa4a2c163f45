#pragma once
// Turns its object to face the same way as the camera after every frame's updates (signs, sprites).
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace farm {

class CameraFacingBillBoard final : public engine::Component {
public:
    engine::Ref<engine::Camera> m_Camera; // the main camera when unset

    void Start() override;
    void LateUpdate() override;
};

} // namespace farm
