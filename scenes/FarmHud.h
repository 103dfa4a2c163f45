#pragma once
// The driving screen's own read-outs, from data/hud.json: the wallet with its changes, the task
// line, the hitch notice, the label of the price countdown, and the camera's look behind while
// backing up to a machine.
#include <array>
#include <string>

#include "platform/engine/Engine.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmLook.h"
#include "scenes/FarmUiKit.h"

namespace farm {

class GameManager;

struct HudData {
    UiSheet sheet;
    float changeSeconds = 2.5f;
    engine::Color cash, gold, silver, gain, spend;
    std::array<std::string, 5> jobVerbs, fieldSteps; // by JobToDo
    std::array<std::string, 5> otherSteps; // by JobToDo
    std::string hitchStep, waitStep, doneStep;
    std::string attachedText;
    float attachedSeconds = 2.5f;
    float reverseRange = 14, reverseSlowSpeed = 8, reverseHoldSeconds = 1;
    float behindDistance = 13, behindHeight = 8, behindFocus = 4.5f, behindEase = 1.5f;
};

HudData LoadHudData();
HudData LoadHudData(const DataFile& file);
void BuildFarmHud(engine::World& world, GameManager& gm, const FarmLook& look, const HudData& hud);

} // namespace farm
