#pragma once
#include "platform/engine/Component.h"

namespace engine {

// Turns the object to face the main camera every frame (labels, signs, sprites in the world).
class Billboard final : public Component {
public:
    // Only turn about the world's up axis (trees, signs standing upright).
    bool lockUpright = false;
    void LateUpdate() override;
};

} // namespace engine
