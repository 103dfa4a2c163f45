#include "scenes/MenuStart.h"

#include "farm/gameplay/Keys.h"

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
    engine::AsyncOperation* load = gameObject()->world().LoadSceneAsync(sceneIndex);
    if (!load) co_return;
    while (!load->isDone) {
        if (LoadingSlider) LoadingSlider->SetValue(engine::Mathf::Clamp01(load->progress / 0.9f));
        co_await engine::NextFrame{};
    }
}

} // namespace farm
