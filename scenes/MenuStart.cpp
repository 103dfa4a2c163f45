#include "scenes/MenuStart.h"

#include "farm/gameplay/Keys.h"
#include "farm/gameplay/SceneLoading.h"

namespace farm {

void MenuStart::Play() {
    if (loadingScene_) return; // one load at a time
    loadingScene_ = true;
    // Going to the farm asks for the scene-change advert, as tractor selection does.
    keys::LoadAdCallDB.Set(1);
    if (LoadingImage) LoadingImage->SetActive(true);
    StartCoroutine(LoadAsync(1));
}

engine::Routine MenuStart::LoadAsync(int sceneIndex) {
    return LoadSceneShowingProgress(gameObject()->world(), sceneIndex, LoadingSlider);
}

} // namespace farm
