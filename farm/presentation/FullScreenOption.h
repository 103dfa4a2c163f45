#pragma once
// F5 switches between full screen at the screen's resolution and a 1280 x 720 window, as the
// window's own F11 does (one switch serves both).
#include "platform/engine/Engine.h"

namespace farm {

class FullScreenOption final : public engine::Component {
public:
    void Update() override;
};

} // namespace farm
