#pragma once
// Hides its object a fixed time after each time it is shown (short-lived notices).
#include "platform/engine/Component.h"

namespace racing {

class Mako_DisableObjectAfter final : public engine::Component {
public:
    float waitTime = 2; // seconds

    void OnEnable() override;
    void DisableObject();
};

} // namespace racing
