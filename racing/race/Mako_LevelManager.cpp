/*
 * Sets up a play scene once, from the stored game mode: any mode other than single-player is
 * treated as networked, and object references left empty are skipped.
 */
#include "racing/race/Mako_LevelManager.h"

#include "racing/garage/RacingKeys.h"

namespace racing {

void Mako_LevelManager::Start() {
    gameMode = keys::GameMode.Get();
    if (gameMode == keys::kSinglePlayer) {
        if (openWorldManager) openWorldManager->SetActive(true);
    } else {
        if (pauseText) pauseText->SetActive(false);
        if (restartButton) restartButton->SetActive(false);
    }
    for (auto& marker : spawnPointMesh)
        if (marker) marker->SetActive(false);
}

} // namespace racing
