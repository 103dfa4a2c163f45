#pragma once
// The farm's tutorial (intro camera, hint panel) and the pause screen's contents, from
// data/tutorial.json.
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Engine.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmLook.h"
#include "scenes/FarmUiKit.h"

namespace farm {

class GameManager;

struct TutorialData {
    float introSeconds = 15;
    float charPrintDelay = 0.04f;
    engine::AnimationClipPtr introPath; // the intro camera's flight, on the camera itself
    std::vector<std::string> tips;
    std::vector<std::string> controls; // one caption per on-screen control layout
    UiSheet sheet;
};

// Read and checked before anything is built: DataError names the file and entry.
TutorialData LoadTutorialData(const DataFile& file);
TutorialData LoadTutorialData(); // data/tutorial.json

// Adds the tutorial and fills the pause panel of a built farm; avatars as the job panels show them.
void BuildTutorialAndPause(engine::World& world, GameManager& gm, const FarmLook& look,
                           const std::vector<engine::SpritePtr>& avatars, const TutorialData& data);

} // namespace farm
