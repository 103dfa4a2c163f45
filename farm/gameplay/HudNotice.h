#pragma once
// A short notice on the driving screen ("Plough attached"): shown, then gone after a few seconds of
// real time. The component sits on the notice's own object, which it shows and hides.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

namespace farm {

class HudNotice final : public engine::Component {
public:
    engine::Ref<engine::Text> Message;
    float Seconds = 2.5f;

    void Show(const std::string& text);
    // Seconds it stays up yet; 0 once hidden.
    float Left() const { return left_; }

    void Update() override;

private:
    float left_ = 0;
};

} // namespace farm
