#pragma once
// The garage's settings: sound on or off and the quality level, both kept in the store. It sits on
// an object that is active from the start, so the saved settings apply before the window opens.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace racing {

class Mako_SettingsManager final : public engine::Component {
public:
    engine::Ref<engine::Toggle> audioToggle;
    engine::Ref<engine::Text> qualityText;
    std::string qualityTextPrefix;

    void Awake() override;
    void UpdateAudio();
    void QualityUp();
    void QualityDown();

private:
    void ShowQuality();
};

} // namespace racing
