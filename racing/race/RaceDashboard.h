#pragma once
// The race's big countdown numbers and the player's gear and speed.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

namespace racing {

class Mako_SceneManager;
class Mako_CarCamera;

class RaceDashboard final : public engine::Component {
public:
    engine::Ref<Mako_SceneManager> sceneManager;
    engine::Ref<engine::Text> countdownText, gearText, speedText;
    engine::Ref<Mako_CarCamera> follow; // given the player's car once it is on the grid
    float goShownFor = 1; // seconds "GO!" stays after the start

    // After every Update, so the big number matches the clock the race manager set this frame.
    void LateUpdate() override;
};

} // namespace racing
