#pragma once
// Every play scene's level manager: single-player shows the open-world controls; a networked game
// can be neither paused nor restarted, so those controls go. The spawn markers never show.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace racing {

class Mako_LevelManager final : public engine::Component {
public:
    std::string gameMode;
    engine::Ref<engine::GameObject> openWorldManager;
    engine::Ref<engine::GameObject> pauseText, restartButton;
    std::vector<engine::Ref<engine::GameObject>> spawnPointMesh;

    void Start() override;
    void DisableLoadingImage() {}
};

} // namespace racing
