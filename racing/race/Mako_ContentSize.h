#pragma once
// Moves its interface element right by a share of the screen's width, once at set-up.
#include "platform/engine/Component.h"

namespace racing {

class Mako_ContentSize final : public engine::Component {
public:
    static constexpr float kShareOfWidth = 0.06f;
    void Start() override;
    void Update() override {}
};

} // namespace racing
