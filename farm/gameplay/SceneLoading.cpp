/*
 * Runs an asynchronous scene load as a coroutine, yielding each frame until it finishes; a load
 * progress of 0.45 sets the slider to 0.5.
 */
#include "farm/gameplay/SceneLoading.h"

namespace farm {

engine::Routine LoadSceneShowingProgress(engine::World& world, int sceneIndex, engine::Ref<engine::Slider> slider) {
    engine::AsyncOperation* load = world.LoadSceneAsync(sceneIndex);
    if (!load) co_return;
    while (!load->isDone) {
        if (slider) slider->SetValue(engine::Mathf::Clamp01(load->progress / 0.9f));
        co_await engine::NextFrame{};
    }
}

} // namespace farm
