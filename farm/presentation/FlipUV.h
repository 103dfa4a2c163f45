#pragma once
// Mirrors its camera's picture left to right while enabled (a mirror's view).
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"

namespace farm {

class FlipUV final : public engine::Component {
public:
    engine::MaterialPtr _material; // not used
    engine::Ref<engine::Camera> _camera; // the camera on its object when unset

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace farm
